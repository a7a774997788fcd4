// RecoverDeflated.h -- what a damaged deflated entry still proves, and what lies past its damage
//
// Runs only for an entry whose inflate failed or whose bytes failed the
// writer's CRC-32 or size: a sound entry never comes here.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace plexarc {

struct RecoveredEntry {
    enum Outcome : uint8_t {
        kNothing,   // no better than what the plain inflate gave: keep that
        kRepaired,  // one changed byte found: `bytes` are the writer's, CRC and size proven
        kPrefix,    // only the bytes before the damage are kept
        kPastGap,   // the bytes before the damage, a gap of zeros, the tail decoded past it
    };
    Outcome outcome = kNothing;
    std::vector<unsigned char> bytes;  // the entry as to be written
    uint64_t before = 0;               // bytes kept before the damage
    uint64_t after = 0;                // bytes proven past it (unknown copies zeroed)
    // The damaged span of compressed data, in bits from its first byte.
    uint64_t damageStart = 0;
    uint64_t damageEnd = 0;
};

// Bounds on the work: the trials of a changed byte and the resynchronising
// decoders cost at most a fixed multiple of the entry's compressed size.
struct RecoveryLimits {
    uint64_t trialWindow = 256;  // compressed bytes before the failure tried as the changed one
    uint64_t trialBitsPerInputBit = 64;
};

// `compressed` is the entry's raw deflate data as stored; `declared` and
// `crc` are its writer's size and CRC-32.
RecoveredEntry RecoverDeflated(std::span<const unsigned char> compressed, uint64_t declared,
                               uint32_t crc, const RecoveryLimits& limits = {});

// The first run of at least `minimum` zero bytes in `data`, as [start, end):
// a run no deflate stream makes, the mark of a zeroed sector or block.
std::optional<std::pair<uint64_t, uint64_t>> FindZeroRun(std::span<const unsigned char> data,
                                                         uint64_t minimum);

}  // namespace plexarc
