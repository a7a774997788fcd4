// OutputTarget.h -- which file a repaired copy replaces, and the outputs that are never replaced
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace mendora::cli {

struct OutputTarget {
    // The file that is created or replaced: the output itself, or the regular
    // file a symbolic link at the output leads to (the link stays a link).
    std::string path;
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
};

// Resolves OUTPUT. Refuses, with the reason in *err, an output that is not a
// regular file and so must never be replaced by one: a folder, a device, a
// FIFO, a socket, a symbolic link to any of those or to nothing, and a link
// through /proc (/dev/stdout, /dev/fd/N), which names a descriptor, not a file.
// A missing output (or folder) is accepted; writing it reports the reason.
std::optional<OutputTarget> ResolveOutput(const std::string& output, std::string* err);

// The absolute path with every link resolved; for a missing file, its folder
// resolved and the name appended. Empty when the folder cannot be resolved.
std::string ResolvedPath(const std::string& path);

}  // namespace mendora::cli
