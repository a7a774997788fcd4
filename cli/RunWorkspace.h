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
//
// A batch makes each job's workspace before it forks the job's process, so
// that it can remove what a job killed outright (kill -9) leaves: the lock is
// then held by both processes, and whichever removes the workspace first
// leaves nothing for the other to do.
class RunWorkspace {
public:
    RunWorkspace() = default;
    RunWorkspace(const RunWorkspace&) = delete;
    RunWorkspace& operator=(const RunWorkspace&) = delete;
    ~RunWorkspace() { Remove(); }

    // On failure says why in *err.
    bool Create(std::string* err);
    bool IsCreated() const { return folder_.IsOpen(); }

    // "<workspace>/package/", the folder the package is salvaged into; empty
    // before Create.
    const std::string& Path() const { return package_; }

    // From now until Remove, an interrupt removes the workspace before it
    // ends the process (Interrupts.h). Called by the process that fills it.
    void RemoveOnInterrupt();

    // Removes the folder with everything in it, unless another process that
    // shares it has removed it already; then lets it go.
    void Remove();

    // Lets the workspace go without removing it, closing its descriptors: for
    // a job's process, which holds its sibling jobs' workspaces from the fork.
    void Forget();

private:
    void LeaveToTheInterrupt();

    std::string path_, package_;
    platform::UniqueFd folder_, lock_;
    bool watched_ = false;
};

// Removes every workspace in privateTemp whose lock can be taken at once: its
// run has ended. A workspace without run.lock (its run was killed before making
// it) is claimed by creating the lock file exclusively, so a run that is just
// starting in that folder fails to create its own and starts over elsewhere.
// Workspaces of earlier versions ("cli-<pid>-XXXXXX", never locked) are claimed
// only when their process is gone.
void RemoveAbandonedWorkspaces(const std::string& privateTemp);

}  // namespace mendora::cli
