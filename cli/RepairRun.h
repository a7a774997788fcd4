// RepairRun.h -- repair one package from the command line, in a workspace of its own
#pragma once

#include <cstdint>
#include <string>

#include "CliOptions.h"
#include "Progress.h"
#include "RecoveryReport.h"
#include "RunWorkspace.h"

namespace mendora::cli {

// What happened to one of the two bookkeeping parts, as the repairer reports
// it; kFailed when it had to be written and could not be.
enum class PartFate { kKept, kMended, kRebuilt, kFailed };

struct RepairResult {
    RepairJob job;
    bool ok = false;
    int exitStatus = 0;  // one of ExitStatus.h
    std::string error;   // one line, when not ok
    size_t entries = 0;  // files salvaged
    PartFate contentTypes = PartFate::kKept;
    PartFate relationships = PartFate::kKept;
    uint64_t bytesWritten = 0;
    double seconds = 0;
    std::string diagnostics;  // what the content-type rules reported
    RecoveryReport recovery;  // every part's fate, when the repair ran
};

// The program's repair path (CreateOfficeFile, ScanFolder, RepairPackage,
// icompress) in a private workspace that is removed afterwards, so runs may go
// in parallel and never touch the desktop program's workspace: `workspace`,
// made here unless the caller made it, removed before this returns, and on an
// interrupt. The output is written to a temporary file beside it and renamed
// into place, so a failed run leaves an existing output as it was; the input
// is never written.
RepairResult RepairOne(const RepairJob& job, Progress& progress, RunWorkspace& workspace);

const char* FateName(PartFate fate);

}  // namespace mendora::cli
