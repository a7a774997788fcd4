// StagedOutput.h -- write a repaired copy beside the file it replaces, then rename it into place
#pragma once

#include <string>

#include "platform/Files.h"

namespace mendora::cli {

// The copy is packed inside a private staging folder made beside the target,
// ".mendora-partial-XXXXXX/package" (the packer adds its own temporary file,
// "package.XXXXXX", next to that). The short fixed names keep every temporary
// name within the 255-byte limit whatever the output's name, and the folder
// prefix is written by no other program, so leftovers of a killed run can be
// recognised and swept.
//
// The run holds an flock on the staging folder for its whole life; a sweep
// removes only folders whose lock it can take. An interrupt removes the folder
// (see Interrupts.h); the destructor removes it when the copy was not committed.
class StagedOutput {
public:
    StagedOutput() = default;
    StagedOutput(const StagedOutput&) = delete;
    StagedOutput& operator=(const StagedOutput&) = delete;
    ~StagedOutput();

    // Makes the staging folder in the target's folder. On failure says
    // "cannot write TARGET: reason" in *err.
    bool Create(const std::string& target, std::string* err);

    // Where the packer writes the copy.
    const std::string& PackagePath() const { return package_; }

    // Gives the copy the permissions of a new file and renames it over the
    // target, which is replaced atomically. On failure says why in *err.
    bool Commit(std::string* err);

private:
    void Remove();

    std::string target_, folder_, package_;
    platform::UniqueFd folderFd_;
    bool watched_ = false;
};

// Removes what killed runs left in `folder`: staging folders that carry the
// prefix and a six-character suffix, belong to this user with mode 0700, hold
// nothing but the packer's two file names, and whose lock no live run holds.
// Anything else is left alone, so a user's file is never taken.
void SweepStagedLeftovers(const std::string& folder);

extern const char kStagingPrefix[];

}  // namespace mendora::cli
