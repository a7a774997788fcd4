// ReplacePart.h -- put a rewritten content part in place of the one the salvage wrote
#pragma once

#include <string>

namespace mendora {

// Replaces the regular file at `path` with `text`, which must pass the strict
// XML check. The text goes to a fresh file beside it and is read back; only
// then is the old file removed and the fresh one renamed to its name, so a
// part that cannot be written (a full disk) leaves the old one in place.
// Removing first, instead of renaming over it, matters: ext4 writes a file
// renamed over another out to disk at once, and hundreds of rewritten
// relationships parts then cost seconds of waiting on the disk. False, with
// the reason in *err, when any step fails.
bool ReplacePart(const std::string& path, const std::string& text, std::string* err);

}  // namespace mendora
