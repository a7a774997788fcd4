// PendingFile.cpp -- temporary file beside the target, renamed over it when complete
#include "PendingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "Text.h"
#include "Umask.h"

namespace platform {
namespace {

void SetError(std::string* err, const std::string& text) {
    if (err != nullptr) {
        *err = text;
    }
}

}  // namespace

bool IsReplaceableTarget(const std::string& path, std::string* err) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) {
            return true;
        }
        SetError(err, path + ": " + std::strerror(errno));
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        SetError(err, path + ": not a regular file; it is never replaced");
        return false;
    }
    return true;
}

PendingFile::~PendingFile() {
    if (!tempPath_.empty()) {
        ::unlink(tempPath_.c_str());  // nothing to report: the target was not touched
    }
}

bool PendingFile::Create(const std::string& target, std::string* err) {
    if (target.empty() || target.back() == '/') {
        SetError(err, "\"" + target + "\": not a file name");
        return false;
    }
    if (!IsReplaceableTarget(target, err)) {
        return false;
    }
    // The target's name is cut short in the temporary name, so that a target
    // whose name is near the limit (255 bytes) can still be written beside.
    const std::string name(FileNameOf(target).substr(0, 200));
    std::string pattern = FolderOf(target) + "/." + name + ".mendora-XXXXXX";
    UniqueFd fd(::mkostemp(pattern.data(), O_CLOEXEC));
    if (!fd.IsOpen()) {
        SetError(err, target + ": cannot write beside it: " + std::strerror(errno));
        return false;
    }
    target_ = target;
    tempPath_ = pattern;
    fd_ = std::move(fd);
    return true;
}

bool PendingFile::Commit(std::string* err) {
    if (::fsync(fd_.Get()) != 0 || ::fchmod(fd_.Get(), NewFileMode()) != 0) {
        SetError(err, target_ + ": cannot finish writing: " + std::strerror(errno));
        return false;
    }
    // Checked again just before the rename: what stands there now decides.
    if (!IsReplaceableTarget(target_, err)) {
        return false;
    }
    if (::rename(tempPath_.c_str(), target_.c_str()) != 0) {
        SetError(err, target_ + ": cannot replace: " + std::strerror(errno));
        return false;
    }
    tempPath_.clear();
    fd_ = UniqueFd();
    return true;
}

}  // namespace platform
