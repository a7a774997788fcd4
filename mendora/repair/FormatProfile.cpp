// FormatProfile.cpp -- look a part up in a profile's tables
#include "FormatProfile.h"

#include <algorithm>

namespace mendora {

std::optional<std::string_view> ContentTypeForPart(const FormatProfile& profile,
                                                   std::u16string_view partName,
                                                   const PackageTraits& traits) {
    for (const PartTypeRow& row : profile.partTable) {
        if (partName.find(row.fragment) != std::u16string_view::npos) {
            if (traits.hasVbaProject && !row.macroContentType.empty()) {
                return row.macroContentType;
            }
            return row.contentType;
        }
    }
    return std::nullopt;
}

std::string_view ContentTypeForBinaryPart(const FormatProfile& profile,
                                          std::u16string_view partName) {
    for (const BinaryTypeRow& row : profile.binaryTable) {
        if (partName.find(row.fragment) != std::u16string_view::npos) {
            return row.contentType;
        }
    }
    return "application/octet-stream";
}

bool HasExtensionKeyword(const FormatProfile& profile, std::u16string_view name) {
    return std::any_of(
        profile.extensionKeywords.begin(), profile.extensionKeywords.end(),
        [&](std::u16string_view k) { return name.find(k) != std::u16string_view::npos; });
}

}  // namespace mendora
