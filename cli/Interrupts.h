// Interrupts.h -- leave nothing behind when a run is interrupted
#pragma once

#include <string>

namespace mendora::cli {

// Catches SIGINT, SIGTERM and SIGHUP, and ignores SIGXFSZ so that a write past
// the file size limit fails with EFBIG (and is reported) instead of killing
// the run. Call once at start.
void InstallInterruptHandlers();

// What a run has made that an interrupt removes before the process ends as
// the signal says: the staging folder beside the output (files only: the copy
// and whatever temporary file the packer made there) and the run's workspace
// (the whole salvaged package, folders and all).
enum class Watched { kStagingFolder, kWorkspace };

// Watches one folder of each kind; folderFd must stay open while it is
// watched. Returns false, watching nothing of that kind, when the path is too
// long to keep.
bool WatchFolder(Watched which, int folderFd, const std::string& path);

// Stops watching. Returns false when an interrupt is already removing the
// folder: the process is about to end, and the caller must leave it (and its
// descriptor) alone.
bool StopWatchingFolder(Watched which);

// Removes every entry of a folder that holds only files (never following a
// link), then the folder. Async-signal-safe: allocates nothing, takes no lock.
void RemoveFlatFolder(int folderFd, const char* path);

}  // namespace mendora::cli
