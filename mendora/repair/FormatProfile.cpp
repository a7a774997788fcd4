// FormatProfile.cpp -- look a part up in a profile's tables
#include "FormatProfile.h"

#include <algorithm>

#include "platform/Text.h"

namespace mendora {

namespace {

using platform::LowerAscii;

// Tries the rows in table order and stops at the first whose fragment stands anywhere in the name.
// With `foldCase` both sides are lowered, so "/PPT/Slides/Slide1.XML" is compared as
// "/ppt/slides/slide1.xml".
std::optional<std::string_view> FirstRow(const FormatProfile& profile, std::u16string_view partName,
                                         const PackageTraits& traits, bool foldCase) {
    const std::u16string name = foldCase ? LowerAscii(partName) : std::u16string(partName);
    for (const PartTypeRow& row : profile.partTable) {
        const std::u16string fragment =
            foldCase ? LowerAscii(row.fragment) : std::u16string(row.fragment);
        if (name.find(fragment) != std::u16string::npos) {
            // This test comes before the row's own macro type, so a known form decides the main
            // part's type both with and without a VBA project.
            if (traits.form != nullptr && row.contentType == profile.mainContentType) {
                return traits.hasVbaProject ? traits.form->macroMainContentType
                                            : traits.form->mainContentType;
            }
            // A row without a macro type keeps its ordinary type even in a package with a VBA
            // project.
            if (traits.hasVbaProject && !row.macroContentType.empty()) {
                return row.macroContentType;
            }
            return row.contentType;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string_view> ContentTypeForPart(const FormatProfile& profile,
                                                   std::u16string_view partName,
                                                   const PackageTraits& traits) {
    // The rows are ordered for names in their usual spelling ("settings.xml"
    // after "webSettings.xml" would shadow it without case), so a name is
    // matched as spelled first, and only then without case.
    if (const auto exact = FirstRow(profile, partName, traits, false)) {
        return exact;
    }
    // Row order counts in this pass too: the first row that matches without case wins, even if a
    // later one is more specific.
    return FirstRow(profile, partName, traits, true);
}

// Makes a single pass with the name as spelled; the first matching row wins, so specific fragments
// must stand first.
std::string_view ContentTypeForBinaryPart(const FormatProfile& profile,
                                          std::u16string_view partName) {
    for (const BinaryTypeRow& row : profile.binaryTable) {
        if (partName.find(row.fragment) != std::u16string_view::npos) {
            return row.contentType;
        }
    }
    // The generic type means a caller gets a usable type for any name.
    return "application/octet-stream";
}

// A keyword counts anywhere in the name, not just at its end. A profile without keywords gives
// false.
bool HasExtensionKeyword(const FormatProfile& profile, std::u16string_view name) {
    return std::any_of(
        profile.extensionKeywords.begin(), profile.extensionKeywords.end(),
        [&](std::u16string_view k) { return name.find(k) != std::u16string_view::npos; });
}

}  // namespace mendora
