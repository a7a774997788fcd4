// PackageForm.cpp -- the table of Office Open XML forms
#include "PackageForm.h"

#include "platform/Text.h"
#include "platform/Utf16.h"

namespace mendora {
namespace {

// The types as ECMA-376 and the Office extensions spell them. Word's
// macro-enabled template is "macroEnabledTemplate", unlike its siblings.
constexpr std::string_view kPresentationMain =
    "application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml";
constexpr std::string_view kPresentationMacroMain =
    "application/vnd.ms-powerpoint.presentation.macroEnabled.main+xml";
constexpr std::string_view kSlideshowMain =
    "application/vnd.openxmlformats-officedocument.presentationml.slideshow.main+xml";
constexpr std::string_view kSlideshowMacroMain =
    "application/vnd.ms-powerpoint.slideshow.macroEnabled.main+xml";
constexpr std::string_view kPresentationTemplateMain =
    "application/vnd.openxmlformats-officedocument.presentationml.template.main+xml";
constexpr std::string_view kPresentationTemplateMacroMain =
    "application/vnd.ms-powerpoint.template.macroEnabled.main+xml";
constexpr std::string_view kSheetMain =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
constexpr std::string_view kSheetMacroMain = "application/vnd.ms-excel.sheet.macroEnabled.main+xml";
constexpr std::string_view kSheetTemplateMain =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml";
constexpr std::string_view kSheetTemplateMacroMain =
    "application/vnd.ms-excel.template.macroEnabled.main+xml";
constexpr std::string_view kDocumentMain =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
constexpr std::string_view kDocumentMacroMain =
    "application/vnd.ms-word.document.macroEnabled.main+xml";
constexpr std::string_view kDocumentTemplateMain =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml";
constexpr std::string_view kDocumentTemplateMacroMain =
    "application/vnd.ms-word.template.macroEnabledTemplate.main+xml";

using enum PackageFormat;

// clang-format off
constexpr PackageForm kForms[] = {
    {u"pptx", kPresentation, kPresentationMain, kPresentationMacroMain},
    {u"pptm", kPresentation, kPresentationMacroMain, kPresentationMacroMain},
    {u"ppsx", kPresentation, kSlideshowMain, kSlideshowMacroMain},
    {u"ppsm", kPresentation, kSlideshowMacroMain, kSlideshowMacroMain},
    {u"potx", kPresentation, kPresentationTemplateMain, kPresentationTemplateMacroMain},
    {u"potm", kPresentation, kPresentationTemplateMacroMain, kPresentationTemplateMacroMain},
    {u"docx", kDocument, kDocumentMain, kDocumentMacroMain},
    {u"docm", kDocument, kDocumentMacroMain, kDocumentMacroMain},
    {u"dotx", kDocument, kDocumentTemplateMain, kDocumentTemplateMacroMain},
    {u"dotm", kDocument, kDocumentTemplateMacroMain, kDocumentTemplateMacroMain},
    {u"xlsx", kWorkbook, kSheetMain, kSheetMacroMain},
    {u"xlsm", kWorkbook, kSheetMacroMain, kSheetMacroMain},
    {u"xltx", kWorkbook, kSheetTemplateMain, kSheetTemplateMacroMain},
    {u"xltm", kWorkbook, kSheetTemplateMacroMain, kSheetTemplateMacroMain},
};
// clang-format on

using platform::LowerAscii;

}  // namespace

// A form's plain type and its macro-enabled sibling both count, so a plain form's package that was
// typed macro-enabled because it carries a VBA project still passes. The match is exact, letter
// case included, and an empty or unknown type gives false.
bool IsMainContentType(PackageFormat format, std::string_view type) {
    for (const PackageForm& form : kForms) {
        // The format has to agree too: the main type of a workbook is refused when asked about
        // kDocument, even though the table holds it.
        if (form.format == format &&
            (form.mainContentType == type || form.macroMainContentType == type)) {
            return true;
        }
    }
    return false;
}

const PackageForm* FindPackageForm(std::u16string_view path) {
    const size_t dot = path.find_last_of(u'.');
    const size_t slash = path.find_last_of(u'/');
    // Both npos tests matter. With no dot, dot + 1 would wrap to 0 and a file named just "pptx"
    // would pass for a form. With no slash, npos is the largest size_t, so dot < slash would hold
    // and refuse "deck.pptx". A dot before the last slash belongs to a folder: in "/d.pptx/deck"
    // the dot is at 2 and the slash at 7, so the name has no extension.
    if (dot == std::u16string_view::npos || (slash != std::u16string_view::npos && dot < slash)) {
        return nullptr;
    }
    // A dot at the very end is fine: dot + 1 then equals the length, substr gives an empty view,
    // and no row has an empty extension. Lowering the letters here is enough because the table's
    // own are lower case already.
    const std::u16string extension = LowerAscii(path.substr(dot + 1));
    for (const PackageForm& form : kForms) {
        if (form.extension == extension) {
            // This points into the constant table, so it stays valid for the whole run and the
            // caller must not delete it.
            return &form;
        }
    }
    return nullptr;
}

std::string AcceptedExtensions() {
    std::string list;
    for (const PackageForm& form : kForms) {
        // The right side is worked out before the append, so list is still empty for the first row
        // only, and that row alone gets no separator.
        list += (list.empty() ? "" : ", ") + platform::Utf16ToUtf8(form.extension);
    }
    return list;
}

}  // namespace mendora
