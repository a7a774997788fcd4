// RawDeflateSource.h -- a libzip source that hands over a proven deflate stream as it is
#pragma once

#include <zip.h>

#include "CarriedEntry.h"

namespace plexarc {

// Reads `carried.raw` from `sourceFd` (which must outlive the archive's
// close) and tells libzip the stream is deflated, with its size and CRC-32:
// libzip then copies the bytes as they are, computing neither the CRC nor a
// new deflate stream. Null on failure (libzip's error is then in the archive);
// otherwise owned like any other source.
zip_source_t* RawDeflateSource(zip_t* archive, int sourceFd, const CarriedEntry& carried);

}  // namespace plexarc
