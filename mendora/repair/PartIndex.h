// PartIndex.h -- find a salvaged part by name the way a package reader does
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "COfficeFile.h"
#include "platform/Text.h"

namespace mendora {

using platform::LowerAscii;

// Part names are equal when they differ only in ASCII letter case, so a
// relationship to "xl/workbook.xml" reaches a part stored as "xl/WorkBook.xml".
// Built from the repairer's partList; every answer is checked on disk.
class PartIndex {
public:
    explicit PartIndex(const COfficeFile& file);

    // The stored name (relative to the workspace, UTF-8) of the regular file
    // that `name` names: the exact name when it is one, else the first listed
    // name equal to it but for case. Nullopt when there is none.
    std::optional<std::string> Find(const std::string& name) const;

private:
    std::string workDir_;
    std::unordered_map<std::string, std::string> byLowerName_;
};

}  // namespace mendora
