// ReadOnlySource.h -- what the packer's own read-only libzip sources answer alike
#pragma once

#include <zip.h>

namespace plexarc {

// The commands a read-only function source supports: libzip asks nothing
// else of a source it only reads once, from the start.
inline zip_int64_t ReadOnlyCommands() {
    return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                          ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
}

// The answer to any other command.
inline zip_int64_t Unsupported(zip_error_t* error) {
    zip_error_set(error, ZIP_ER_OPNOTSUPP, 0);
    return -1;
}

}  // namespace plexarc
