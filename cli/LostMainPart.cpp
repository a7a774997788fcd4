// LostMainPart.cpp -- refuse to write a copy whose main part is lost
#include "LostMainPart.h"

#include <string>

#include "ExitStatus.h"

namespace mendora::cli {

bool ReportLostMainPart(const COfficeFile& file, RepairResult* result) {
    if (file.lostMainPart.empty()) {
        return false;
    }
    result->error = result->job.input + ": not repaired: " + file.mainPartReport.error + " (" +
                    std::to_string(result->entries) + " parts salvaged); nothing written";
    result->exitStatus = exit_status::kFailed;
    return true;
}

}  // namespace mendora::cli
