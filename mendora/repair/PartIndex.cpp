// PartIndex.cpp -- part names compared without ASCII letter case
#include "PartIndex.h"

#include "platform/Files.h"
#include "platform/Utf16.h"

namespace mendora {

// Folds the UTF-16 part list into a map keyed by lower-cased name, so Find needs at most two file
// checks. Names are appended to workDir_ as they stand, so it must already end in a separator.
PartIndex::PartIndex(const COfficeFile& file) : workDir_(platform::Utf16ToUtf8(file.workDir)) {
    for (const std::u16string& name : file.partList) {
        const std::string name8 = platform::Utf16ToUtf8(name);
        byLowerName_.try_emplace(LowerAscii(name8), name8);  // the first listed wins
    }
}

std::optional<std::string> PartIndex::Find(const std::string& name) const {
    if (name.empty()) {
        return std::nullopt;
    }
    if (platform::IsRegularFile(workDir_ + name)) {
        return name;
    }
    const auto it = byLowerName_.find(LowerAscii(name));
    // If the first-listed spelling has no file, no later spelling is tried.
    if (it != byLowerName_.end() && platform::IsRegularFile(workDir_ + it->second)) {
        return it->second;
    }
    return std::nullopt;
}

}  // namespace mendora
