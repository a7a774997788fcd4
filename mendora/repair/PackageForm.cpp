// PackageForm.cpp -- the table of Office Open XML forms
#include "PackageForm.h"

#include "PartIndex.h"
#include "platform/Utf16.h"

namespace mendora {
namespace {

// The types as ECMA-376 and the Office extensions spell them. Word's
// macro-enabled template is "macroEnabledTemplate", unlike its siblings.
constexpr std::string_view kPresentation =
    "application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml";
constexpr std::string_view kPresentationMacro =
    "application/vnd.ms-powerpoint.presentation.macroEnabled.main+xml";
constexpr std::string_view kSlideshow =
    "application/vnd.openxmlformats-officedocument.presentationml.slideshow.main+xml";
constexpr std::string_view kSlideshowMacro =
    "application/vnd.ms-powerpoint.slideshow.macroEnabled.main+xml";
constexpr std::string_view kPresentationTemplate =
    "application/vnd.openxmlformats-officedocument.presentationml.template.main+xml";
constexpr std::string_view kPresentationTemplateMacro =
    "application/vnd.ms-powerpoint.template.macroEnabled.main+xml";
constexpr std::string_view kSheet =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
constexpr std::string_view kSheetMacro = "application/vnd.ms-excel.sheet.macroEnabled.main+xml";
constexpr std::string_view kSheetTemplate =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml";
constexpr std::string_view kSheetTemplateMacro =
    "application/vnd.ms-excel.template.macroEnabled.main+xml";
constexpr std::string_view kDocument =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
constexpr std::string_view kDocumentMacro =
    "application/vnd.ms-word.document.macroEnabled.main+xml";
constexpr std::string_view kDocumentTemplate =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml";
constexpr std::string_view kDocumentTemplateMacro =
    "application/vnd.ms-word.template.macroEnabledTemplate.main+xml";

using enum PackageFormat;

// clang-format off
constexpr PackageForm kForms[] = {
    {u"pptx", kPresentation, kPresentation, kPresentationMacro},
    {u"pptm", kPresentation, kPresentationMacro, kPresentationMacro},
    {u"ppsx", kPresentation, kSlideshow, kSlideshowMacro},
    {u"ppsm", kPresentation, kSlideshowMacro, kSlideshowMacro},
    {u"potx", kPresentation, kPresentationTemplate, kPresentationTemplateMacro},
    {u"potm", kPresentation, kPresentationTemplateMacro, kPresentationTemplateMacro},
    {u"docx", kDocument, kDocument, kDocumentMacro},
    {u"docm", kDocument, kDocumentMacro, kDocumentMacro},
    {u"dotx", kDocument, kDocumentTemplate, kDocumentTemplateMacro},
    {u"dotm", kDocument, kDocumentTemplateMacro, kDocumentTemplateMacro},
    {u"xlsx", kWorkbook, kSheet, kSheetMacro},
    {u"xlsm", kWorkbook, kSheetMacro, kSheetMacro},
    {u"xltx", kWorkbook, kSheetTemplate, kSheetTemplateMacro},
    {u"xltm", kWorkbook, kSheetTemplateMacro, kSheetTemplateMacro},
};
// clang-format on

}  // namespace

const PackageForm* FindPackageForm(std::u16string_view path) {
    const size_t dot = path.find_last_of(u'.');
    const size_t slash = path.find_last_of(u'/');
    if (dot == std::u16string_view::npos || (slash != std::u16string_view::npos && dot < slash)) {
        return nullptr;
    }
    const std::u16string extension = LowerAscii(path.substr(dot + 1));
    for (const PackageForm& form : kForms) {
        if (form.extension == extension) {
            return &form;
        }
    }
    return nullptr;
}

std::string AcceptedExtensions() {
    std::string list;
    for (const PackageForm& form : kForms) {
        list += (list.empty() ? "" : ", ") + platform::Utf16ToUtf8(form.extension);
    }
    return list;
}

}  // namespace mendora
