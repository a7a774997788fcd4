// NativeMethods.h -- the methods the pages call on their view
//
// Each takes its own copies of the arguments, already counted by the method
// table (MethodTable.h). The plain methods return the value the page receives;
// the two that repair and pack hand the work to the worker (RepairJobs.h) and
// answer through `answer` when it is done (keywords are answered at once).
// None of them throws. Everything is called on the user-interface thread.
#pragma once

#include <span>
#include <string>

#include "ScriptArguments.h"

namespace mendora::shell {

// The answers of a repair or pack request besides 1 (done): the pages tell
// the user which failure it was. 3-5 mean what mendora-cli's exit statuses do.
enum RequestAnswer : int {
    kRequestFailed = 0,  // damaged beyond repair, or refused after Close
    kRequestDone = 1,
    kRequestUnreadable = 2,   // no repairer for the name, or the file cannot be read
    kRequestEmpty = 3,        // zero bytes
    kRequestEncrypted = 4,    // a password-protected package
    kRequestOlderBinary = 5,  // an older binary Office file under an Open XML name
    kRequestDiskFull = 7,     // no room left for the workspace or the copy
};

// "progress": rand % 60 + 1. "chart": rand % 20. Any other text is the path of
// a package to repair on the worker: a RequestAnswer.
void WordRecovery(std::span<const Value> args, const Answer& answer);

// "progress": rand % 60. "chart": one draw discarded, the next % 5 + 5. Any
// other text is the path of the repaired copy to pack from the current
// repairer's workspace, on the worker: a plain name in the output folder
// (OutputFolder.h), else refused. 1 written and hidden, 0 not, 7 disk full.
void SaveFilePath(std::span<const Value> args, const Answer& answer);

// Copies this run's repaired copy (the source must be it) to a path the user
// chose in a save dialog of this run, in one step, and makes the copy visible:
// 1 copied, else the reason as text. A copy that failed keeps the repaired copy
// (made visible, no longer removed at Close) and the reason names where it is.
Value CopyRepairFile(std::span<const Value> args);

// Creates one level (mode 0700) of the output folder or a folder above it:
// 1 created, 0 not (an existing folder, any other folder, a missing parent).
Value CreateFolderDir(std::span<const Value> args);

// Ends the run: no repair or pack starts after it, the workspace is emptied
// (after a job under way, which removes what it made), and unless the
// argument is the integer 0 the copies this program made in the output folder
// are removed. Always undefined.
Value Close(std::span<const Value> args);

// The recovery report of the last repair: with "line", its one plain sentence
// ("12 of 15 slides recovered; ..."); with "parts", every part on a line of its
// own as mendora-cli --report prints it. Empty before a repair.
Value GetRecoveryReport(std::span<const Value> args);

// The FileVersion text of the version table.
Value GetAppVersion(std::span<const Value> args);

// The version-table text a query template names, or the empty string.
Value GetAppIofo(std::span<const Value> args);

// 1 when another instance runs (or this one asked before), else 0; marks this
// instance as running for the rest of its life, in the runtime folder and the
// output folder. The first claim also removes what an earlier run that was
// killed left: its workspace and the copies it had marked.
Value SciterCallC(std::span<const Value> args);

// The name of the single-instance marker.
inline constexpr const char* kInstanceMutexName =
    "CorvalenPowerpointRepairRefixa_rUn_fLag-2019_11_11-1710";

// Removes what a run leaves in the workspace (the salvaged parts, the salvage
// record) and the staging folder of the copies. On the worker, or at start-up.
void EmptyWorkspace();

}  // namespace mendora::shell
