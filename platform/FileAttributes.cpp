// FileAttributes.cpp -- read and write the attribute word in `user.mendora.attributes`
#include "FileAttributes.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

// "0x22" and "22" both parse; anything else, or nothing, is no word.
std::optional<uint32_t> ParseWord(const char* text, ssize_t length) {
    // The length is negative when the attribute is absent, cannot be read or exceeds the caller's
    // buffer, and zero when it is empty.
    if (length <= 0) {
        return std::nullopt;
    }
    const std::string value(text, size_t(length));
    char* end = nullptr;
    const unsigned long word = std::strtoul(value.c_str(), &end, 16);
    // The end must be reached exactly, so "0x" fails: only its "0" is parsed. The minus sign needs
    // its own test because strtoul accepts it and wraps the value around.
    if (end != value.c_str() + value.size() || value[0] == '-' || word > 0xFFFFFFFFul) {
        return std::nullopt;
    }
    return uint32_t(word);
}

std::string FormatWord(uint32_t word) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", unsigned(word));
    return text;
}

}  // namespace

std::optional<uint32_t> GetFileAttributeWord(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        return std::nullopt;
    }
    // Decided before the attribute is read, so a word stored on a folder has no effect on the
    // result.
    if (S_ISDIR(st.st_mode)) {
        return kAttributeDirectory;
    }
    char text[32];
    const ssize_t length = ::lgetxattr(path.c_str(), kAttributeXattrName, text, sizeof text);
    return ParseWord(text, length).value_or(kAttributeArchive);
}

bool SetFileAttributeWord(const std::string& path, uint32_t word) {
    const std::string text = FormatWord(word);
    return ::lsetxattr(path.c_str(), kAttributeXattrName, text.data(), text.size(), 0) == 0;
}

// Lets a copy set the word on its pending file before the rename, so the target appears with the
// word already in place.
bool SetFileAttributeWord(int fd, uint32_t word) {
    const std::string text = FormatWord(word);
    return ::fsetxattr(fd, kAttributeXattrName, text.data(), text.size(), 0) == 0;
}

}  // namespace platform
