// RunWorkspace.cpp -- create, lock and remove the workspaces of command-line runs
#include "RunWorkspace.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/FolderList.h"
#include "platform/PrivateTemp.h"
#include "platform/RemoveTree.h"

namespace mendora::cli {
namespace {

constexpr char kPrefix[] = "cli-";
constexpr char kLockName[] = "/run.lock";
constexpr int kAttempts = 8;

// Locked, and still linked: a lock on a file that a sweep has just removed
// protects nothing.
bool LockLinkedFile(int fd) {
    struct stat st {};
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0;
}

void RemoveWorkspace(const std::string& path) {
    platform::RemoveTree(path);
}

// Earlier versions named a workspace "cli-<pid>-XXXXXX" and made no lock; for
// those the process id is all there is to go by. (This version's names have
// no second dash: mkdtemp picks letters and digits.)
bool IsLegacyWorkspaceOfALiveProcess(const std::string& name) {
    const char* digits = name.c_str() + sizeof kPrefix - 1;
    char* end = nullptr;
    const long pid = std::strtol(digits, &end, 10);
    if (end == digits || *end != '-' || pid <= 0) {
        return false;
    }
    return ::kill(pid_t(pid), 0) == 0 || errno != ESRCH;
}

// The lock of a workspace found by the sweep, or a closed descriptor when a
// live run holds it.
platform::UniqueFd TakeAbandonedLock(const std::string& workspace, const std::string& name) {
    const std::string lock = workspace + kLockName;
    platform::UniqueFd fd(::open(lock.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.IsOpen() && errno == ENOENT && !IsLegacyWorkspaceOfALiveProcess(name)) {
        fd = platform::UniqueFd(
            ::open(lock.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    }
    if (!fd.IsOpen() || !LockLinkedFile(fd.Get())) {
        return platform::UniqueFd();
    }
    return fd;
}

}  // namespace

RunWorkspace::~RunWorkspace() {
    if (!path_.empty()) {
        RemoveWorkspace(path_);  // the lock file goes too; the lock is held until the end
    }
}

bool RunWorkspace::Create(std::string* err) {
    const auto temp = platform::PrivateTempFolder(err);
    if (!temp) {
        return false;
    }
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::string path = *temp + kPrefix + "XXXXXX";
        if (::mkdtemp(path.data()) == nullptr) {
            *err = "cannot create a workspace in " + *temp + ": " + std::strerror(errno);
            return false;
        }
        // O_EXCL: when a sweep claimed the fresh folder first, this fails and
        // the run starts over in a new one.
        platform::UniqueFd lock(::open((path + kLockName).c_str(),
                                       O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!lock.IsOpen() && errno != EEXIST && errno != ENOENT) {
            *err = "cannot create a workspace in " + *temp + ": " + std::strerror(errno);
            ::rmdir(path.c_str());
            return false;
        }
        if (!lock.IsOpen() || !LockLinkedFile(lock.Get())) {
            continue;  // a sweep holds the folder and removes it
        }
        if (::mkdir((path + "/package").c_str(), 0700) != 0) {
            const int reason = errno;
            RemoveWorkspace(path);
            if (reason == ENOENT) {
                continue;
            }
            *err = "cannot create a workspace in " + *temp + ": " + std::strerror(reason);
            return false;
        }
        path_ = path;
        package_ = path + "/package/";
        lock_ = std::move(lock);
        return true;
    }
    *err = "cannot create a workspace in " + *temp + ": other runs keep removing it";
    return false;
}

void RemoveAbandonedWorkspaces(const std::string& privateTemp) {
    const auto names = platform::ListFolder(privateTemp, platform::NameOrder::kAsListed);
    for (const std::string& name : names.value_or(std::vector<std::string>{})) {
        const std::string path = privateTemp + name;
        if (name.rfind(kPrefix, 0) != 0 || !platform::IsFolder(path)) {
            continue;
        }
        // Held while the folder is removed, so a run starting in it meanwhile
        // finds the lock taken (or its file gone) and starts over.
        const platform::UniqueFd lock = TakeAbandonedLock(path, name);
        if (lock.IsOpen()) {
            RemoveWorkspace(path);
        }
    }
}

}  // namespace mendora::cli
