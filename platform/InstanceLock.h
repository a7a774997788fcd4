// InstanceLock.h -- the single-instance marker: an flock held until the process ends
//
// The Linux form of a named mutex that the first instance creates and never
// releases: an exclusive, non-blocking flock on "<name>.lock" in
// $XDG_RUNTIME_DIR (when it is a private folder), else in the private
// temporary folder (PrivateTemp.h). A granted lock's descriptor is never
// closed, so the marker lives exactly as long as the process; the kernel drops
// it when the process ends, however it ends. The descriptor is close-on-exec,
// so programs this one starts do not inherit the marker.
#pragma once

#include <string>

namespace platform {

enum class InstanceClaim {
    kFirst,           // the lock was free and is now held by this process
    kAlreadyRunning,  // another descriptor holds it: another instance, or an
                      // earlier claim in this same process
    kFailed,          // no folder for the lock file, or it cannot be opened
};

// Opens a new descriptor on the lock file each call and tries to lock it.
InstanceClaim ClaimInstance(const std::string& name);

// The same, and a second lock on "<name>.lock" in `dataFolder` (a private
// folder, made with mode 0700 when missing): the runtime folder depends on the
// session's environment, the data folder is where every session of the user
// meets. kAlreadyRunning when either lock is held elsewhere; kFirst when one
// was taken and neither is held elsewhere; kFailed when neither could be tried.
InstanceClaim ClaimInstance(const std::string& name, const std::string& dataFolder);

// The lock file's path for `name`; empty when no folder can be used.
std::string InstanceLockPath(const std::string& name);

}  // namespace platform
