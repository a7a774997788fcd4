// Interrupts.h -- leave nothing behind when a run is interrupted
#pragma once

#include <string>

namespace mendora::cli {

// While a temporary output file exists, an interrupt (SIGINT, SIGTERM, SIGHUP)
// removes it before the process ends as the signal says. Empty: none.
void SetPendingOutput(const std::string& path);

// Catches the interrupts; call once at start.
void InstallInterruptHandlers();

// Workspaces are named after the process that made them; those whose process
// has gone (killed mid-run) are removed. Runs still going are left alone.
void RemoveAbandonedWorkspaces(const std::string& privateTemp);

// The name of a new workspace's folder, before mkdtemp fills in the X's.
std::string WorkspacePattern(const std::string& privateTemp);

}  // namespace mendora::cli
