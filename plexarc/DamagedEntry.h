// DamagedEntry.h -- rewrite a deflated entry that failed its checks with what its damaged data
// still proves
#pragma once

#include <cstdint>

#include "DecodeEntry.h"

namespace plexarc {

// For a deflated entry whose inflate broke or whose bytes are not the
// writer's (`decoded` says so), stored at `dataOffset` in `compressedSize`
// bytes: decodes it again with the marking inflater and, when that proves
// more or keeps less garbage, rewrites the file at `fd` (which the plain
// inflate wrote from its start) and `decoded` with it. Needs the writer's
// CRC-32 and size; a declared size no deflate stream of that length can
// reach, or one past what the budget grants, leaves the entry as it was.
void RecoverDamagedEntry(const DecodeContext& context, uint64_t dataOffset, uint64_t compressedSize,
                         int fd, Decoded* decoded);

}  // namespace plexarc
