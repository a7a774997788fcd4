// CurrentRepairer.h -- the one live repairer of the program, and what its last run gave the pages
#pragma once

#include <memory>
#include <string>

#include "COfficeFile.h"
#include "RecoveryReport.h"

namespace mendora::shell {

// The process-wide slot: empty at start, filled (or emptied) only by a repair
// request of WordRecovery, read by the pack request and the cleanup. The slot
// owns the repairer; the last one lives until the process ends. Touched only
// by the jobs of the worker (RepairJobs.h), one at a time, so it has no lock.
std::unique_ptr<COfficeFile>& CurrentRepairer();

// What the last repair and pack told the user-interface thread; touched only
// there, filled when a job's answer arrives.
struct PublishedRepair {
    std::string copyPath;  // the packed copy of this run; empty when none
    std::string sentence;  // RecoverySentence of the last repair
    // Every part as a JSON array of {"name", "fate", "detail"}: a name may hold
    // any character, so the Details window is not left to find where it ends.
    std::string partRows;
};
PublishedRepair& LastRepair();

// The sentence and part rows of a report, as the pages show them.
PublishedRepair DescribeRecovery(const RecoveryReport& report);

}  // namespace mendora::shell
