// PackedZip64Fields.h -- complete the ZIP64 fields libzip leaves empty in the central directory
#pragma once

#include <string>

namespace plexarc {

// libzip 1.7 gives a central header a ZIP64 field whenever a size or the local
// header's offset is 0xFFFFFFFF or more, but fills it only when one of them is
// above 0xFFFFFFFF: a file of exactly 0xFFFFFFFF bytes, or a local header at
// exactly that offset, gets an empty field, and readers refuse the archive.
// Such a value is then exactly 0xFFFFFFFF. This rewrites the central directory
// of the archive at `path` (and the end records after it) with every ZIP64
// field holding the values its header points to, and leaves an archive that
// needs nothing as it is. False when the archive cannot be read or written.
bool CompleteZip64Fields(const std::string& path);

}  // namespace plexarc
