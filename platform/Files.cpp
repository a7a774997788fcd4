// Files.cpp -- small file helpers on POSIX descriptors
#include "Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    // Without this test a self-move would close the descriptor and then keep its stale number.
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        // Release leaves the other object at -1, so a single owner closes the descriptor.
        fd_ = other.Release();
    }
    return *this;
}

UniqueFd::~UniqueFd() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

// The caller must close the returned descriptor; this object's destructor no longer will.
int UniqueFd::Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

UniqueFd OpenRegularFile(const std::string& path) {
    // O_NONBLOCK keeps a FIFO planted at the path from hanging the open; it has
    // no effect on regular files.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.IsOpen()) {
        return fd;
    }
    struct stat st {};
    // The type is taken from the open descriptor, not the path, so it describes the very file that
    // will be read even if the path changes meanwhile. On refusal fd's destructor closes it.
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return UniqueFd();
    }
    return fd;
}

std::optional<int64_t> FileSize(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return std::nullopt;
    }
    return static_cast<int64_t>(st.st_size);
}

size_t ReadAt(int fd, void* buffer, size_t length, int64_t offset) {
    auto* out = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < length) {
        const ssize_t got = ::pread(fd, out + done, length - done, offset + int64_t(done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // Zero is the end of the file and a negative value an error; both return what was read so
        // far.
        if (got <= 0) {
            break;
        }
        done += static_cast<size_t>(got);
    }
    return done;
}

// A write may take only part of the bytes, so the loop goes on with the rest. Zero length succeeds
// without a write, and a write that takes nothing counts as failure, which prevents an endless
// loop.
bool WriteAll(int fd, const void* buffer, size_t length) {
    const auto* in = static_cast<const char*>(buffer);
    while (length > 0) {
        const ssize_t put = ::write(fd, in, length);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return false;
        }
        in += put;
        length -= static_cast<size_t>(put);
    }
    return true;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
    UniqueFd fd = OpenRegularFile(path);
    if (!fd.IsOpen()) {
        return std::nullopt;
    }
    std::string contents;
    char block[65536];
    for (int64_t offset = 0;;) {
        const size_t got = ReadAt(fd.Get(), block, sizeof block, offset);
        contents.append(block, got);
        offset += int64_t(got);
        // A block that is not full marks the end. A file of exactly 131072 bytes takes two full
        // reads and a third that returns 0.
        if (got < sizeof block) {
            return contents;
        }
    }
}

// Truncates in place, so a failed write leaves the file cut short; CopyFileReplacing uses a
// PendingFile where the old contents must survive.
bool WriteWholeFile(const std::string& path, const std::string& contents) {
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666));
    return fd.IsOpen() && WriteAll(fd.Get(), contents.data(), contents.size());
}

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0777) == 0) {
        return true;
    }
    // EEXIST is also reported for a file or a link. IsFolder does not follow links, so a link to a
    // folder is refused as well.
    return errno == EEXIST && IsFolder(path);
}

}  // namespace platform
