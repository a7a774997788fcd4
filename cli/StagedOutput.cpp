// StagedOutput.cpp -- the staging folder beside the output, its commit and its sweep
#include "StagedOutput.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Interrupts.h"
#include "platform/FolderList.h"
#include "platform/Text.h"
#include "platform/Umask.h"

namespace mendora::cli {

const char kStagingPrefix[] = ".mendora-partial-";

namespace {

constexpr char kPackageName[] = "package";
constexpr size_t kSuffixLength = 6;  // mkdtemp's and libzip's XXXXXX
constexpr int kAttempts = 8;

bool IsSuffix(const char* text) {
    size_t n = 0;
    for (; text[n] != '\0'; ++n) {
        const char c = text[n];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
            return false;
        }
    }
    return n == kSuffixLength;
}

// "package" or the packer's "package.XXXXXX".
bool IsPackerName(const char* name) {
    const size_t n = sizeof kPackageName - 1;
    return std::strncmp(name, kPackageName, n) == 0 &&
           (name[n] == '\0' || (name[n] == '.' && IsSuffix(name + n + 1)));
}

bool IsStagingName(const char* name) {
    const size_t n = sizeof kStagingPrefix - 1;
    return std::strncmp(name, kStagingPrefix, n) == 0 && IsSuffix(name + n);
}

// A folder stays locked while it is open in a live run; a lock taken on a
// folder another run has just removed would protect nothing, so the folder
// must still be linked once locked.
bool LockLinkedFolder(int fd) {
    struct stat st {};
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0;
}

// True when every entry is a regular file with one of the packer's names.
bool HoldsOnlyPackerFiles(int folderFd) {
    const auto names = platform::ListFolder(folderFd, platform::NameOrder::kAsListed);
    if (!names) {
        return false;
    }
    for (const std::string& name : *names) {
        struct stat st {};
        if (!IsPackerName(name.c_str()) ||
            ::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode)) {
            return false;
        }
    }
    return true;
}

void SweepOne(int parentFd, const std::string& path, const char* name) {
    struct stat st {};
    if (::fstatat(parentFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != ::geteuid() || (st.st_mode & 07777) != 0700) {
        return;
    }
    const platform::UniqueFd fd(
        ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.IsOpen() && LockLinkedFolder(fd.Get()) && HoldsOnlyPackerFiles(fd.Get())) {
        RemoveFlatFolder(fd.Get(), path.c_str());
    }
}

}  // namespace

StagedOutput::~StagedOutput() {
    Remove();
}

bool StagedOutput::Create(const std::string& target, std::string* err) {
    target_ = target;
    const std::string pattern = platform::FolderOf(target) + "/" + kStagingPrefix + "XXXXXX";
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::string folder = pattern;
        if (::mkdtemp(folder.data()) == nullptr) {
            *err = "cannot write " + target + ": " + std::strerror(errno);
            return false;
        }
        platform::UniqueFd fd(
            ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (fd.IsOpen() && LockLinkedFolder(fd.Get())) {
            folder_ = folder;
            package_ = folder + "/" + kPackageName;
            folderFd_ = std::move(fd);
            watched_ = WatchStagingFolder(folderFd_.Get(), folder_);
            return true;
        }
        // A sweep by another run took the fresh folder before we locked it.
        ::rmdir(folder.c_str());
    }
    *err = "cannot write " + target + ": the staging folder beside it keeps disappearing";
    return false;
}

bool StagedOutput::Commit(std::string* err) {
    ::chmod(package_.c_str(), platform::NewFileMode());
    if (::rename(package_.c_str(), target_.c_str()) != 0) {
        *err = "cannot write " + target_ + ": " + std::strerror(errno);
        return false;
    }
    Remove();
    return true;
}

void StagedOutput::Remove() {
    if (!folderFd_.IsOpen()) {
        return;
    }
    if (watched_ && !StopWatchingStagingFolder()) {
        // An interrupt handler is removing the folder through this descriptor
        // and will end the process; closing it now could hand the number to
        // another folder.
        folderFd_.Release();
    } else {
        RemoveFlatFolder(folderFd_.Get(), folder_.c_str());
        folderFd_ = platform::UniqueFd();
    }
    watched_ = false;
}

void SweepStagedLeftovers(const std::string& folder) {
    // The output's folder may be reached through a link: followed, as the
    // output is written there.
    const platform::UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const auto names =
        fd.IsOpen() ? platform::ListFolder(fd.Get(), platform::NameOrder::kAsListed) : std::nullopt;
    for (const std::string& name : names.value_or(std::vector<std::string>{})) {
        if (IsStagingName(name.c_str())) {
            SweepOne(fd.Get(), folder + "/" + name, name.c_str());
        }
    }
}

}  // namespace mendora::cli
