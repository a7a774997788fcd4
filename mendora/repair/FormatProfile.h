// FormatProfile.h -- what makes the content-types rebuild specific to one package format
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "PackageForm.h"

namespace mendora {

// One row of a part table: a part whose name (with its leading "/") contains
// `fragment` gets `contentType`. Part names are equal when they differ only in
// ASCII letter case, so a name no row matches as spelled is tried again with
// case ignored. Rows are tried in
// order and the first match wins, so a specific fragment must stand before a
// general one ("/ppt/theme/themeOverride" before "/ppt/theme/theme").
// `macroContentType`, when set, replaces the type in a package that carries a
// VBA project: its main part must then say it is macro-enabled.
struct PartTypeRow {
    std::u16string_view fragment;
    std::string_view contentType;
    std::string_view macroContentType = {};
};

// A binary part (".bin") is typed by its own Override, chosen by the first row
// whose fragment its name contains.
struct BinaryTypeRow {
    std::u16string_view fragment;
    std::string_view contentType;
};

// What is known of the whole package when one part is typed.
struct PackageTraits {
    bool hasVbaProject = false;
    // The form the package came in: its main part (the row that gives the
    // profile's main content type) is typed as the form requires. None: the
    // rows' own types.
    const PackageForm* form = nullptr;
};

struct FormatProfile {
    const char* name;  // "presentation", "document", "workbook"
    PackageFormat format;
    // A name containing one of these is typed by its extension (a Default).
    std::span<const std::u16string_view> extensionKeywords;
    std::span<const PartTypeRow> partTable;
    std::span<const BinaryTypeRow> binaryTable;
    // Printed on the diagnostic stream for a part no row types, after the
    // part's name and before the end of the line ("" for none).
    std::string_view unknownPartDiagnostic;
    // The main part: its usual name, and the content type the part table
    // gives it, to find it under another name.
    std::u16string_view mainPart;
    std::string_view mainContentType;
};

const FormatProfile& PresentationProfile();
const FormatProfile& DocumentProfile();
const FormatProfile& WorkbookProfile();

// The content type the profile's part table gives `partName`, if any.
std::optional<std::string_view> ContentTypeForPart(const FormatProfile& profile,
                                                   std::u16string_view partName,
                                                   const PackageTraits& traits);

// The content type of a binary part, by the profile's binary table.
std::string_view ContentTypeForBinaryPart(const FormatProfile& profile,
                                          std::u16string_view partName);

bool HasExtensionKeyword(const FormatProfile& profile, std::u16string_view name);

}  // namespace mendora
