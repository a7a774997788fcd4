// InstanceLock.cpp -- flock on a lock file in the runtime folder, never released
#include "InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <cstdlib>

#include "Files.h"
#include "PrivateTemp.h"
#include "Text.h"

namespace platform {
namespace {

// Turns an instance name into a lock file path and tries to take an exclusive flock there. An
// empty string stands for "no usable folder" and passes through the path function to the claim,
// which reports it as kFailed. Each claim opens the file anew, so a repeated claim in one process
// conflicts with the lock it already holds.
std::string LockFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && *runtime != '\0' && IsPrivateFolder(runtime, nullptr)) {
        return std::string(runtime) + "/";
    }
    return PrivateTempFolder(nullptr).value_or("");
}

InstanceClaim ClaimLockFile(const std::string& path, const std::string& name) {
    if (path.empty() || !IsPlainName(name)) {
        return InstanceClaim::kFailed;
    }
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd.IsOpen()) {
        return InstanceClaim::kFailed;
    }
    int rc;
    // A signal can interrupt the call, which says nothing about the lock, so only EINTR is
    // retried.
    do {
        rc = ::flock(fd.Get(), LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        return errno == EWOULDBLOCK ? InstanceClaim::kAlreadyRunning : InstanceClaim::kFailed;
    }
    // An flock belongs to the open file description, so closing the descriptor on return would
    // give the lock up.
    fd.Release();  // held on purpose until the process ends
    return InstanceClaim::kFirst;
}

}  // namespace

std::string InstanceLockPath(const std::string& name) {
    const std::string folder = LockFolder();
    return folder.empty() ? "" : folder + name + ".lock";
}

InstanceClaim ClaimInstance(const std::string& name) {
    return ClaimLockFile(InstanceLockPath(name), name);
}

InstanceClaim ClaimInstance(const std::string& name, const std::string& dataFolder) {
    const InstanceClaim runtime = ClaimInstance(name);
    std::string folder = WithoutTrailingSeparators(dataFolder);
    const InstanceClaim data = !folder.empty() && MakePrivateFolder(folder, nullptr)
                                   ? ClaimLockFile(folder + "/" + name + ".lock", name)
                                   : InstanceClaim::kFailed;
    // A lock held elsewhere outweighs one gained here: kFirst with kAlreadyRunning gives
    // kAlreadyRunning, while kFailed with kFirst gives kFirst.
    if (runtime == InstanceClaim::kAlreadyRunning || data == InstanceClaim::kAlreadyRunning) {
        return InstanceClaim::kAlreadyRunning;
    }
    return runtime == InstanceClaim::kFirst || data == InstanceClaim::kFirst
               ? InstanceClaim::kFirst
               : InstanceClaim::kFailed;
}

}  // namespace platform
