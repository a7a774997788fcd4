// ParallelRepairs.h -- repair the files of a batch in child processes, several at once
#pragma once

#include <functional>
#include <vector>

#include "CliOptions.h"
#include "RepairRun.h"

namespace mendora::cli {

// Runs each job in a child process of its own, at most `parallel` at a time:
// the salvage, the repair and the packer keep process-wide state, so two jobs
// never share a process. `deliver` receives the results in the order of
// `jobs`, each as soon as it and every job before it are done. A child that
// dies gives its job a failed result that says how.
//
// On SIGINT, SIGTERM or SIGHUP no further job starts, the running ones are
// interrupted too (each removes its staging folder, as a single run does),
// nothing more is delivered, and once every child has ended the signal's
// number is returned. Returns 0 when every result was delivered.
int RepairInChildren(const std::vector<RepairJob>& jobs, unsigned parallel,
                     const std::function<void(const RepairResult&)>& deliver);

}  // namespace mendora::cli
