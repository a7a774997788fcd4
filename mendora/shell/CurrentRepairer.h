// CurrentRepairer.h -- the one live repairer of the program, kept between native calls
#pragma once

#include <memory>

#include "COfficeFile.h"

namespace mendora::shell {

// The process-wide slot: empty at start, filled (or emptied) only by a repair
// request of WordRecovery, read by SaveFilePath and Close. The slot owns the
// repairer; the last one lives until the process ends. Touched only from the
// user-interface thread, so it has no lock.
std::unique_ptr<COfficeFile>& CurrentRepairer();

}  // namespace mendora::shell
