// FileAttributes.h -- the Windows-style attribute word of a file, kept in an extended attribute
//
// The desktop program hides the repaired copies it writes into its output
// folder and shows a file again when the user saves it, and it cleans the
// output folder by the archive bit. Linux has no such bits, so the word lives
// in the extended attribute `user.mendora.attributes` as hex text ("0x22").
// A regular file without it reads as archive (0x20), as a fresh file on
// Windows does; a folder reads as directory (0x10). Nothing here follows a
// symbolic link: a link reads as a file without the attribute, and setting
// one on it fails (Linux allows user attributes only on files and folders).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

constexpr uint32_t kAttributeReadOnly = 0x1;
constexpr uint32_t kAttributeHidden = 0x2;
constexpr uint32_t kAttributeDirectory = 0x10;
constexpr uint32_t kAttributeArchive = 0x20;

// The name of the extended attribute that holds the word.
inline constexpr const char* kAttributeXattrName = "user.mendora.attributes";

// The word of `path`; nullopt when nothing is there (or lstat fails). Text in
// the extended attribute that is not a hex number reads as archive.
std::optional<uint32_t> GetFileAttributeWord(const std::string& path);

// Stores the word on `path` or an open descriptor. False when the file system
// keeps no user attributes, the path is missing or is neither file nor folder;
// callers that mirror SetFileAttributes ignore the result.
bool SetFileAttributeWord(const std::string& path, uint32_t word);
bool SetFileAttributeWord(int fd, uint32_t word);

}  // namespace platform
