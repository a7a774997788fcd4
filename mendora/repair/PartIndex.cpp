// PartIndex.cpp -- part names compared without ASCII letter case
#include "PartIndex.h"

#include "platform/Files.h"
#include "platform/Utf16.h"

namespace mendora {
namespace {

template <typename Char>
Char LowerChar(Char c) {
    return c >= 'A' && c <= 'Z' ? Char(c - 'A' + 'a') : c;
}

}  // namespace

std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = LowerChar(c);
    }
    return out;
}

std::u16string LowerAscii(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out) {
        c = LowerChar(c);
    }
    return out;
}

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
    if (it != byLowerName_.end() && platform::IsRegularFile(workDir_ + it->second)) {
        return it->second;
    }
    return std::nullopt;
}

}  // namespace mendora
