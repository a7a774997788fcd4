// MarkingInflater.h -- a raw deflate decoder that tells the bytes it proves from those it cannot
//
// zlib's inflate stops at the first fault and cannot start in the middle of a
// block. Recovering what lies past damaged compressed data needs both, and
// needs to know, for every byte decoded, whether it rests on known data: a
// back-reference that reaches before the start of the output, or into bytes
// marked unknown, copies nothing anyone can vouch for. This decoder keeps the
// whole output in memory (the damage path decodes one part at a time, bounded
// by its declared size) with an origin beside each byte: kKnown, or the
// position of the unknown byte it was copied from, so that a later check on
// the writer's CRC can tell which unknowns a byte stands for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace plexarc {

// The Huffman codes of one block: literals and lengths, and distances.
struct BlockCodes;

struct MarkedOutput {
    static constexpr uint32_t kKnown = UINT32_MAX;
    // A byte copied from before the start of the output: unknown, and no
    // position of this output stands for it.
    static constexpr uint32_t kBeforeStart = UINT32_MAX - 1;

    std::vector<unsigned char> bytes;
    std::vector<uint32_t> origin;  // per byte: kKnown, kBeforeStart, or an unknown byte's position

    size_t size() const { return bytes.size(); }
    void Truncate(size_t length) {
        bytes.resize(length);
        origin.resize(length);
    }
    // Appends `length` unknown bytes (zeros), each its own origin.
    void AppendUnknown(size_t length);
    bool Known(size_t at) const { return origin[at] == kKnown; }
};

// Where a decoder stands in the input, between two symbols.
struct InflateState {
    enum Phase : uint8_t { kHeader, kHuffman, kStored, kDone };
    uint64_t bit = 0;  // the next input bit, counted from the data's first byte
    Phase phase = kHeader;
    bool last = false;                        // the current block is the stream's last
    uint32_t storedLeft = 0;                  // bytes left in a stored block
    std::shared_ptr<const BlockCodes> codes;  // the current Huffman block's codes
};

enum class InflateStop : uint8_t {
    kEnded,       // the last block's end was decoded
    kBadData,     // no deflate stream holds what stands at `state.bit`
    kInputEnd,    // the input ran out in the middle of a symbol or a header
    kOutputFull,  // `maxOutput` bytes are decoded
    kStopBit,     // the next symbol would reach past `stopBit`
    kSymbols,     // `maxSymbols` symbols are decoded
    kBlockEnd,    // a block ended (with `stopAtBlockEnd`): `state` stands after it
};

struct InflateLimits {
    uint64_t maxOutput = UINT64_MAX;
    // No symbol or header whose bits reach past this bit is decoded: output
    // resting on data past the point of damage is not made at all.
    uint64_t stopBit = UINT64_MAX;
    uint64_t maxSymbols = UINT64_MAX;
    // A decoder started inside a block does not know the bytes before its
    // start: matches reaching there copy unknown bytes. One started at the
    // stream's start does, and such a match is bad data.
    bool unknownHistory = false;
    // Stop right after the end of a block, before the next block's header.
    bool stopAtBlockEnd = false;
    // When set, the bit each decoded literal or match started at.
    std::vector<uint64_t>* symbolStarts = nullptr;
    // When set, per byte written: the distance of the match that copied it,
    // 0 for a literal or a stored byte.
    std::vector<uint32_t>* distances = nullptr;
};

// Decodes from `state` on, appending to `out`, until one of the stops. On
// kBadData, kInputEnd and kStopBit, `state` and `out` stand before the symbol
// or header that could not be decoded whole; the bits it used are not
// counted. On kOutputFull the last match may have been cut at the limit.
InflateStop Inflate(std::span<const unsigned char> input, InflateState& state, MarkedOutput& out,
                    const InflateLimits& limits = {});

// A state inside a Huffman block at `bit`, using `codes`: a decoder started
// past damage, on the codes of the block the damage fell in (`last` when that
// block is the stream's last).
InflateState StateInBlock(uint64_t bit, std::shared_ptr<const BlockCodes> codes, bool last);

}  // namespace plexarc
