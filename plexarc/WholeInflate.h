// WholeInflate.h -- inflate a sound entry in one call, its sizes and CRC known
#pragma once

#include <cstdint>
#include <optional>

#include "EntryDecoder.h"

namespace plexarc {

// Where an entry's deflate stream lies in the source: one complete stream,
// nothing before or after it.
struct RawDeflate {
    uint64_t offset = 0;
    uint64_t length = 0;
};

// What a local header says of its entry's data, the CRC-32 being the writer's.
struct KnownEntry {
    uint64_t compressedSize = 0;
    uint64_t uncompressedSize = 0;
    uint32_t crc = 0;
};

// Entries larger than this, compressed or not, are left to the streaming
// decoder, so that the two whole buffers keep the salvage's memory flat.
constexpr uint64_t kWholeInflateLimit = 8u << 20;

// Reads the entry's compressed bytes at `offset` at once and inflates them in
// one call. When they are exactly one complete deflate stream that gives
// `known.uncompressedSize` bytes of CRC `known.crc`, writes those bytes to the
// sink and returns where the stream lies. Otherwise (too large, cut by the
// end of the source, damaged in any way) writes nothing and returns nullopt:
// the caller then decodes the entry streaming, which keeps what decoded
// before the damage.
std::optional<RawDeflate> InflateWhole(int fd, uint64_t offset, const KnownEntry& known,
                                       uint64_t sourceSize, OutputSink& sink);

}  // namespace plexarc
