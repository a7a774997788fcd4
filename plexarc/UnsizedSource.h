// UnsizedSource.h -- a libzip file source that does not tell its size in advance
#pragma once

#include <zip.h>

#include <string>

namespace plexarc {

// libzip 1.7 writes a ZIP64 field into a local header before it writes the
// data only when the entry's size is above 0xFFFFFFFF or unknown; a stored
// file of exactly 0xFFFFFFFF bytes gets the saturated size and an empty field,
// which readers refuse. This source reads the file at `path` like
// zip_source_file() but leaves its size out of what it states, so libzip
// writes both sizes into the ZIP64 field (and fills them in after the data).
// Null on failure (libzip's error is then in the archive); otherwise owned
// like any other source.
zip_source_t* UnsizedFileSource(zip_t* archive, const std::string& path);

}  // namespace plexarc
