// Report.h -- tell what mendora-cli did, for people or for programs
#pragma once

#include <string>
#include <vector>

#include "RepairRun.h"

namespace mendora::cli {

// One line per repaired file: what was salvaged, what was rebuilt, how much
// was written; or the error.
std::string HumanSummary(const RepairResult& result);

// The whole run as one JSON object.
std::string JsonReport(const std::vector<RepairResult>& results, int exitStatus);

}  // namespace mendora::cli
