// ParallelRepairs.h -- repair the files of a batch in child processes, several at once
#pragma once

#include <functional>
#include <string>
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

// Each job is a process with a workspace, and threads, of its own: more than a
// few per processor only adds memory and disk in use while they queue for
// the processors. -j 10000 is a slip or a script written for another machine,
// not a wish for ten thousand processes.
constexpr unsigned kJobsPerProcessor = 4;

// How many jobs of a batch of `jobs` run at once: `requested` (-j), or one
// per usable processor when 0; never more than there are jobs. A request above
// kJobsPerProcessor per usable processor is clamped to that, and *note says
// so (empty otherwise, also when the batch is smaller than the limit anyway).
size_t JobsAtOnce(unsigned requested, size_t jobs, std::string* note);

}  // namespace mendora::cli
