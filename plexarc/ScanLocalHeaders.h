// ScanLocalHeaders.h -- find the local file headers of a damaged ZIP package
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "LocalHeader.h"

namespace plexarc {

// Walks the source from its first byte and returns every local file header it
// meets, in file order, with the header's fields and name. The central
// directory is never read; the end of central directory signature ends the
// walk, except one before `directoryOffset` (where the package's own
// directory was found to start, when it was): that one ends a package
// embedded uncompressed in an entry, whose headers NestedEntries.h leaves out.
// `sourceFd` < 0 (no stream) or a `sourceSize` of 4 or less gives an empty
// list. Throws std::bad_alloc when the list cannot grow.
std::vector<LocalEntry> ScanLocalHeaders(int sourceFd, int64_t sourceSize,
                                         std::optional<uint64_t> directoryOffset = std::nullopt);

}  // namespace plexarc
