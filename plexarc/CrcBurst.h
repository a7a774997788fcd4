// CrcBurst.h -- where a short change explains a wrong CRC-32
//
// A changed byte in a stream of literals (a picture's deflate data is mostly
// literals) changes one or two bytes of the output, and the decoder falls
// back into step at once: the stream decodes to its end with the writer's
// size and a wrong CRC-32, and nothing in the bits or the bytes shows where.
// The CRC does: the XOR of the two CRCs is the change's polynomial times a
// power of x that only its place sets, so dividing by each power in turn
// finds the places where a change of a byte or two explains it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plexarc {

// The offsets of the last byte of each run of `bytes` consecutive bytes (1
// to 3) of an `n`-byte message where a change explains `syndrome` (the XOR of
// the message's CRC-32 and the one it should have), from the message's end
// backwards, at most `most` of them. Of the n places, about n / 2^(32 - 8 *
// bytes) explain any syndrome by chance: a place found is a place to try.
std::vector<uint64_t> ShortChangeEnds(uint32_t syndrome, uint64_t n, unsigned bytes, size_t most);

}  // namespace plexarc
