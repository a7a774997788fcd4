// PrivateTemp.h -- the user's private temporary folder
//
// The Linux form of the per-user temporary folder: ${TMPDIR:-/tmp}/mendora-<uid>/,
// created with mode 0700. Before it is used, lstat must show a real folder (not
// a symbolic link) owned by the current user with no group or other permission
// bits; anything else is refused, because another user could otherwise read the
// salvaged documents or redirect what the repair writes (the same checks tmux
// makes for its socket folder).
#pragma once

#include <optional>
#include <string>

namespace platform {

// Returns the folder, ending in "/", creating it when missing. On refusal
// returns nullopt and says why in *err (when err is not null).
std::optional<std::string> PrivateTempFolder(std::string* err);

// The same checks for any folder: exists (not followed if a link), is a folder,
// owned by the effective user, mode has no group/other bits.
bool IsPrivateFolder(const std::string& path, std::string* err);

// Creates `path` with mode 0700 when missing, then checks it as above.
bool MakePrivateFolder(const std::string& path, std::string* err);

}  // namespace platform
