// RemoveTree.h -- remove a folder tree through descriptors, one folder at a time
//
// A workspace may hold hundreds of thousands of files, and folders as deep as
// a damaged package named them. The removal lists each folder through its
// own descriptor with getdents64 and removes each name with unlinkat relative
// to it: no path is resolved per file, nothing is stat'ed that unlinkat can
// answer itself, and nothing is sorted. It holds one descriptor at a time,
// going down with openat(O_NOFOLLOW) and back up with openat(".."), checking
// that the folder it climbs to is the one it came from (device and inode), so
// neither the descriptor limit nor a folder moved under it lets it leave the
// tree. A symbolic link is removed itself, never followed; a mount point
// inside the tree is not entered. What cannot be removed stays, and the rest
// goes.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Removes everything inside the folder open as `folderFd`, which stays (and
// keeps its position). True when the folder is empty afterwards.
bool EmptyFolder(int folderFd);

// EmptyFolder for a signal handler: it allocates nothing and takes no lock
// (getdents64, openat, fstat, unlinkat, close), keeping its trail in static
// storage. Folders deeper than kSignalSafeDepth below `folderFd` are left
// (a salvage makes at most about a thousand). Not reentrant: one call at a
// time in the process, which a handler that runs once ensures.
bool EmptyFolderSignalSafe(int folderFd);
inline constexpr size_t kSignalSafeDepth = 4096;

// Removes `path` and everything in it. A symbolic link or a file at `path` is
// removed itself. True when nothing is left at `path`.
bool RemoveTree(const std::string& path);

}  // namespace platform
