// LostMainPart.h -- refuse to write a copy whose main part is lost
#pragma once

#include "COfficeFile.h"
#include "RepairRun.h"

namespace mendora::cli {

// When the repair found the main part lost and could not rebuild it, the
// copy would open as nothing (or not at all): sets a one-line error naming
// the part and how many entries were salvaged, and returns true, so that no
// copy is written and the run ends with status 1.
bool ReportLostMainPart(const COfficeFile& file, RepairResult* result);

}  // namespace mendora::cli
