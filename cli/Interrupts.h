// Interrupts.h -- leave nothing beside the output when a run is interrupted
#pragma once

#include <string>

namespace mendora::cli {

// Catches SIGINT, SIGTERM and SIGHUP, and ignores SIGXFSZ so that a write past
// the file size limit fails with EFBIG (and is reported) instead of killing
// the run. Call once at start.
void InstallInterruptHandlers();

// While a repaired copy is written, an interrupt empties and removes the
// staging folder that holds it (with whatever temporary file the packer made
// there) before the process ends as the signal says. One folder at a time;
// folderFd must stay open while it is watched. Returns false, watching
// nothing, when the path is too long to keep.
bool WatchStagingFolder(int folderFd, const std::string& path);

// Stops watching. Returns false when an interrupt is already removing the
// folder: the process is about to end, and the caller must leave it alone.
bool StopWatchingStagingFolder();

// Removes every entry of a folder that holds only files (never following a
// link), then the folder. Async-signal-safe: allocates nothing, takes no lock.
void RemoveFlatFolder(int folderFd, const char* path);

}  // namespace mendora::cli
