// PendingFile.h -- write a file beside its target and rename it into place when complete
//
// The output rule of the tools: a target is replaced in one step or not at
// all, so a failed or interrupted write leaves an existing target exactly as
// it was and never a half-written file under the target's name. The new
// contents go to a temporary file in the target's folder (rename needs the
// same file system), which Commit() renames over the target. A target that
// exists but is not a regular file (a folder, a device, a FIFO, a socket, a
// symbolic link) is never replaced: writing "through" it or swapping it for a
// file is not what anyone asked for.
#pragma once

#include <string>

#include "Files.h"

namespace platform {

class PendingFile {
public:
    PendingFile() = default;
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    // Removes the temporary file unless it was committed.
    ~PendingFile();

    // Creates the temporary file ("<folder>/.<name>.mendora-XXXXXX", mode
    // 0600 while it is written). False, with the reason in *err, when the
    // target is refused or the file cannot be created.
    bool Create(const std::string& target, std::string* err);

    // The open descriptor of the temporary file; Create() must have succeeded.
    int Fd() const { return fd_.Get(); }
    const std::string& TempPath() const { return tempPath_; }

    // Flushes the file to disk, gives it the mode of a new file (0666 less the
    // umask) and renames it over the target. False, with the reason, when any
    // step fails; the target is then as it was.
    bool Commit(std::string* err);

private:
    std::string target_;
    std::string tempPath_;
    UniqueFd fd_;
};

// True when nothing stands at `path` or a regular file does (lstat, so a
// symbolic link is not a regular file). Otherwise false, with the reason.
bool IsReplaceableTarget(const std::string& path, std::string* err);

}  // namespace platform
