// RunWorkspace.h -- a private workspace per run, and the sweep of those whose run has ended
#pragma once

#include <string>

#include "platform/Files.h"

namespace mendora::cli {

// A folder "cli-XXXXXX/" in the private temporary folder, holding "run.lock"
// and "package/" (where the package is salvaged). The run holds an flock on
// run.lock for its whole life, so another run, in this PID namespace or any
// other sharing the folder, can tell a live workspace from one whose run was
// killed: the kernel drops the lock when the process ends, however it ends.
class RunWorkspace {
public:
    RunWorkspace() = default;
    RunWorkspace(const RunWorkspace&) = delete;
    RunWorkspace& operator=(const RunWorkspace&) = delete;
    ~RunWorkspace();  // removes the folder

    // On failure says why in *err.
    bool Create(std::string* err);

    // "<workspace>/package/", the folder the package is salvaged into; empty
    // before Create.
    const std::string& Path() const { return package_; }

private:
    std::string path_, package_;
    platform::UniqueFd lock_;
};

// Removes every workspace in privateTemp whose lock can be taken at once: its
// run has ended. A workspace without run.lock (its run was killed before making
// it) is claimed by creating the lock file exclusively, so a run that is just
// starting in that folder fails to create its own and starts over elsewhere.
// Workspaces of earlier versions ("cli-<pid>-XXXXXX", never locked) are claimed
// only when their process is gone.
void RemoveAbandonedWorkspaces(const std::string& privateTemp);

}  // namespace mendora::cli
