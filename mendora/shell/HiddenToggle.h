// HiddenToggle.h -- hide a file that was just written, or show it when it came hidden
#pragma once

#include <string>

namespace mendora::shell {

// Reads the attribute word of `path` (platform/FileAttributes.h); when that
// fails, does nothing. A hidden file gets the archive bit alone (which also
// drops read-only and every other bit); any other file gets its word plus
// hidden. Whether the new word could be stored is not checked: on a file
// system without user attributes the file simply stays as it is.
void ToggleHidden(const std::string& path);

}  // namespace mendora::shell
