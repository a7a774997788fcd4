// BatchPlan.h -- check a whole batch before anything is written
#pragma once

#include <string>
#include <vector>

#include "CliOptions.h"

namespace mendora::cli {

// For each job, why it may not run as part of this batch, or "" when it may:
// its output is another job's input (replacing it before that job reads it),
// or another job's output (one copy would silently replace the other). Files
// are the same when they have the same device and inode, or the same path once
// every link is resolved. A job whose output is its own input is left to the
// job's own checks. Jobs that share an output get one message that names
// them all, the same text for each. When any entry is not empty, no job may
// run.
std::vector<std::string> BatchConflicts(const std::vector<RepairJob>& jobs);

}  // namespace mendora::cli
