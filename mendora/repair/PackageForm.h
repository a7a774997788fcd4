// PackageForm.h -- the Office Open XML forms a package comes in, and how each types its main part
#pragma once

#include <string>
#include <string_view>

namespace mendora {

enum class PackageFormat { kPresentation, kDocument, kWorkbook };

// One form: the extension its files carry, the format whose tables repair it,
// and the content type its main part must have. A reader refuses a package
// whose main type does not match the form its name claims (a slideshow typed
// as a presentation, a macro-enabled workbook typed as a plain one).
struct PackageForm {
    std::u16string_view extension;  // lower case, without its dot
    PackageFormat format;
    std::string_view mainContentType;
    // The main type when the package carries a VBA project: the macro-enabled
    // sibling of the form's type (for a macro-enabled form, its own type).
    std::string_view macroMainContentType;
};

// The form named by the extension of `path` (after the last dot of its last
// segment), compared without letter case; null when it names none.
const PackageForm* FindPackageForm(std::u16string_view path);

// True when `type` is the main content type of some form of `format` (a
// presentation, a slideshow, a template, macro-enabled or not, ...).
bool IsMainContentType(PackageFormat format, std::string_view type);

// The extensions of every form, in table order: "pptx, pptm, ...".
std::string AcceptedExtensions();

}  // namespace mendora
