// NativeMethods.h -- the methods the pages call on their view
//
// Each takes its own copies of the arguments, already counted by the method
// table (MethodTable.h), and returns the value the page receives. None of them
// throws: the two that do repair work catch everything and answer 0.
// Everything runs on the user-interface thread, one call at a time.
#pragma once

#include <span>
#include <string>

#include "ScriptArguments.h"

namespace mendora::shell {

// "progress": rand % 60 + 1. "chart": rand % 20. Any other text is the path of
// a package to repair: 1 salvaged and checked in the repair workspace, 2 no
// repairer could be made (refused ending, unreadable file), 0 an exception.
Value WordRecovery(std::span<const Value> args);

// "progress": rand % 60. "chart": one draw discarded, the next % 5 + 5. Any
// other text is the path of the repaired copy to pack from the current
// repairer's workspace: 1 written and hidden, 0 not written.
Value SaveFilePath(std::span<const Value> args);

// Copies the source over the target in one step and makes the copy visible:
// 1 copied, 0 not copied (an empty text, or the copy failed or was refused).
Value CopyRepairFile(std::span<const Value> args);

// Creates one folder (mode 0700), not its parents: 1 created, 0 not (also
// when it exists).
Value CreateFolderDir(std::span<const Value> args);

// Empties the current repairer's workspace and, unless the argument is the
// integer 0, deletes the files with the archive bit in the output folder it
// names. Always undefined.
Value Close(std::span<const Value> args);

// The FileVersion text of the version table.
Value GetAppVersion(std::span<const Value> args);

// The version-table text a query template names, or the empty string.
Value GetAppIofo(std::span<const Value> args);

// 1 when another instance runs (or this one asked before), else 0; marks this
// instance as running for the rest of its life.
Value SciterCallC(std::span<const Value> args);

// The name of the single-instance marker.
inline constexpr const char* kInstanceMutexName =
    "CorvalenPowerpointRepairRefixa_rUn_fLag-2019_11_11-1710";

}  // namespace mendora::shell
