// OutputTarget.cpp -- resolve an output and refuse the ones that are not regular files
#include "OutputTarget.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/Text.h"

namespace mendora::cli {
namespace {

constexpr int kMaxLinks = 40;  // as the kernel's own limit on a path walk

std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? resolved : "";
}

bool IsUnderProc(const std::string& path) {
    const std::string folder = RealPath(platform::FolderOf(path));
    return folder == "/proc" || folder.rfind("/proc/", 0) == 0;
}

// Follows the chain of links at `output` one step at a time: true when some
// step lives in /proc, where a "file" is a process's descriptor (a terminal, a
// pipe, or whatever standard output happens to be).
bool LeadsThroughProc(const std::string& output) {
    std::string step = output;
    for (int i = 0; i < kMaxLinks; ++i) {
        if (IsUnderProc(step)) {
            return true;
        }
        char target[PATH_MAX];
        const ssize_t n = ::readlink(step.c_str(), target, sizeof target - 1);
        if (n < 0) {
            return false;
        }
        const std::string next(target, size_t(n));
        step = next[0] == '/' ? next : platform::FolderOf(step) + "/" + next;
    }
    return false;
}

const char* RefusalOf(const struct stat& st, bool isLink) {
    if (S_ISREG(st.st_mode)) {
        return nullptr;
    }
    if (S_ISDIR(st.st_mode)) {
        return isLink ? "is a symbolic link to a folder; name a file" : "is a folder; name a file";
    }
    return isLink ? "is a symbolic link to a device, a FIFO or a socket, which is never replaced"
                  : "is a device, a FIFO or a socket, not a regular file; it is never replaced";
}

}  // namespace

std::string ResolvedPath(const std::string& path) {
    std::string resolved = RealPath(path);
    if (!resolved.empty()) {
        return resolved;
    }
    const std::string folder = RealPath(platform::FolderOf(path));
    return folder.empty()
               ? ""
               : (folder == "/" ? "" : folder) + "/" + std::string(platform::FileNameOf(path));
}

std::optional<OutputTarget> ResolveOutput(const std::string& output, std::string* err) {
    OutputTarget target{output};
    struct stat link {};
    if (::lstat(output.c_str(), &link) != 0) {
        return target;
    }
    const bool isLink = S_ISLNK(link.st_mode);
    if (LeadsThroughProc(output)) {
        *err = output + ": leads to an open descriptor (/proc), not to a file; name a file";
        return std::nullopt;
    }
    struct stat st = link;
    if (isLink && ::stat(output.c_str(), &st) != 0) {
        *err = output + ": is a symbolic link that leads nowhere (" + std::strerror(errno) + ")";
        return std::nullopt;
    }
    if (const char* refusal = RefusalOf(st, isLink)) {
        *err = output + ": " + refusal;
        return std::nullopt;
    }
    if (isLink) {
        target.path = RealPath(output);
        if (target.path.empty()) {
            *err = "cannot write " + output + ": " + std::strerror(errno);
            return std::nullopt;
        }
    }
    target.exists = true;
    target.device = st.st_dev;
    target.inode = st.st_ino;
    return target;
}

}  // namespace mendora::cli
