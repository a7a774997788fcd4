// ChildJob.h -- one repair in a child process of its own, and what became of it
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "CliOptions.h"
#include "RepairRun.h"
#include "RunWorkspace.h"
#include "platform/Files.h"

namespace mendora::cli {

struct ChildJob {
    size_t index = 0;  // of the job in the batch
    size_t slot = 0;   // where ChildInterrupts keeps its pid
    pid_t pid = -1;
    platform::UniqueFd pipe;  // the read end; the child writes its result record there
    std::string record;       // what has come so far
    std::chrono::steady_clock::time_point start;
    // Made before the fork, removed by the child when it ends well and by
    // this process after the child is reaped, whatever killed it.
    std::unique_ptr<RunWorkspace> workspace;
};

enum class StartOutcome { kStarted, kInterrupted, kFailed };

// Forks a child that repairs `job` in a workspace made here and writes its
// result record to a pipe, then ends. The child handles interrupts as a
// single run does (removes its staging folder and its workspace, then ends by
// the signal) and is sent SIGTERM if this process dies first. Checks for an
// interrupt with interrupts blocked, so none falls between the check and the
// child's record in its slot. `others` are the children already running: the
// new one closes their pipes and lets go of their workspaces.
StartOutcome StartChildJob(const RepairJob& job, std::vector<ChildJob>& others, ChildJob* child,
                           std::string* err);

// Reads what the child has written; returns false at the end of the pipe
// (the child has ended, or is ending).
bool ReadFromChild(ChildJob* child);

// Waits for the ended child, removes what is left of its workspace, and makes
// its result: the record it sent, or a failure that says how it died ("killed
// by signal 9 (Killed)").
RepairResult ReapChildJob(ChildJob* child, const RepairJob& job);

}  // namespace mendora::cli
