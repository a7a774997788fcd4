// CopyFileReplacing.h -- copy a file's contents and attribute word over a target in one step
#pragma once

#include <string>

namespace platform {

// The Linux form of CopyFileW(source, target, replace): copies the contents
// and the attribute word (FileAttributes.h) of the regular file `source` to
// `target`, replacing a regular file there through a PendingFile, so a failed
// copy leaves an existing target as it was. Like CopyFileW it refuses to
// replace a target whose attribute word is hidden or read-only.
//
// Returns false, with the reason in *err (when not null), when the source
// does not open as a regular file, the target is refused (not a regular file,
// hidden, read-only), or any read, write or the final rename fails; a short
// write is a failure. An attribute word the file system cannot keep is not.
bool CopyFileReplacing(const std::string& source, const std::string& target, std::string* err);

}  // namespace platform
