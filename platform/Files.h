// Files.h -- small file helpers shared by the library, the repairer and the tools
//
// Paths are UTF-8 (the operating system's form); callers holding UTF-16 convert
// with Utf16.h first. None of these follow a symbolic link in the last
// component unless they say so.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// An owned POSIX file descriptor, closed when it goes out of scope.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd();

    int Get() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }
    int Release();

private:
    int fd_ = -1;
};

// Opens a regular file for reading. A folder, a device or a missing file gives a
// closed descriptor: callers treat all of them as "does not open as a file".
UniqueFd OpenRegularFile(const std::string& path);

// Size of an open file, 64-bit; nullopt when it cannot be taken.
std::optional<int64_t> FileSize(int fd);

// Reads up to `length` bytes at `offset` (pread, retried on EINTR and short
// reads). Returns the bytes read; fewer than asked means the end of the file
// (or an error, which callers treat as the end).
size_t ReadAt(int fd, void* buffer, size_t length, int64_t offset);

// Writes all bytes; false on any error.
bool WriteAll(int fd, const void* buffer, size_t length);

// Whole-file helpers for small files (bookkeeping parts, test fixtures).
std::optional<std::string> ReadWholeFile(const std::string& path);
bool WriteWholeFile(const std::string& path, const std::string& contents);

// True when `path` (not followed if it is a link) is a regular file / a folder.
bool IsRegularFile(const std::string& path);
bool IsFolder(const std::string& path);

// mkdir of one level with mode 0777 & ~umask; true when it exists as a folder
// afterwards (an existing folder is fine).
bool MakeFolder(const std::string& path);

}  // namespace platform
