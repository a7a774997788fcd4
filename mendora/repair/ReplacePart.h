// ReplacePart.h -- put a rewritten content part in place of the one the salvage wrote
#pragma once

#include <string>

namespace mendora {

// Replaces the regular file at `path` with `text`, which must pass the
// namespace-aware check with a content part's bounds, through WritePart: written beside it and read
// back, then the old file removed and the fresh one renamed to its name (ReplaceBy::kRemovingFirst:
// many parts may be rewritten), so a part that cannot be written (a full disk)
// leaves the old one in place. Anything but a regular file at `path` is
// refused. False, with the reason in *err, when any step fails.
bool ReplacePart(const std::string& path, const std::string& text, std::string* err);

}  // namespace mendora
