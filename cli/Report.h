// Report.h -- tell what mendora-cli did, for people or for programs
#pragma once

#include <string>
#include <vector>

#include "RepairRun.h"

namespace mendora::cli {

// One line per repaired file: how many parts came out whole, cut, damaged,
// closed, left out or rebuilt, how many lost references to parts that are
// gone, how much was written; or the error.
std::string HumanSummary(const RepairResult& result);

// Every part of a repaired file on a line of its own, in name order: its
// fate, its name, and what was kept of it. Empty when nothing was repaired.
std::string RecoveryText(const RepairResult& result);

// The whole run as one JSON object; each repaired file carries its parts and
// their totals under "report".
std::string JsonReport(const std::vector<RepairResult>& results, int exitStatus);

}  // namespace mendora::cli
