// PackedZip64Fields.h -- mend the ZIP64 fields libzip writes for sizes of exactly 4 GiB - 1
#pragma once

#include <string>

namespace plexarc {

// libzip 1.7 gives a central header a ZIP64 field whenever a size or the local
// header's offset is 0xFFFFFFFF or more, but fills it only when one of them is
// above 0xFFFFFFFF: a file of exactly 0xFFFFFFFF bytes, or a local header at
// exactly that offset, gets an empty field, and readers refuse the archive.
// Such a value is then exactly 0xFFFFFFFF. And unzip 6.0 keeps a size of
// exactly 0xFFFFFFFF that it read for one entry as a sign that the next
// entry's ZIP64 field holds that size too, misreading a field that holds only
// an offset. So when a field is empty or a size is exactly 0xFFFFFFFF, this
// rewrites the central directory of the archive at `path` (and the end records
// after it) with every ZIP64 field holding all three values, uncompressed
// size, compressed size and offset, their 32-bit fields saturated, which every
// reader reads alike; any other archive is left as it is. False when the
// archive cannot be read or written.
bool CompleteZip64Fields(const std::string& path);

}  // namespace plexarc
