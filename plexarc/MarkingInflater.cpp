// MarkingInflater.cpp -- block headers, canonical Huffman codes and symbol decoding (RFC 1951)
//
// Each call walks this loop until a stop:
//
//   kHeader --BFINAL, BTYPE--> 00: kStored (LEN, NLEN) --LEN bytes--> kHeader or kDone
//                              01: kHuffman on the fixed codes
//                              10: kHuffman on the codes the header sends
//   kHuffman --literal/match--> kHuffman
//            --end of block---> kHeader, or kDone after the last block
//
// A step that cannot finish (bad data, input or stop bit reached) leaves the
// state as it was before the step.
#include "MarkingInflater.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace plexarc {

namespace {

// The longest code deflate allows. It sizes `count` and ends the loops in Build and Decode.
constexpr int kMaxBits = 15;
// The fast table has 1 << 10 = 1024 entries. The value can't go above 15, since an entry keeps the
// code length in its low four bits.
constexpr int kFastBits = 10;
// Two more than the 286 symbols a dynamic header may send: the fixed code is complete only with
// 286 and 287, which DecodeSymbol then refuses.
constexpr int kLiteralSymbols = 288;
constexpr int kDistanceSymbols = 32;
// The most bits a literal/length code, its extra bits, a distance code and its
// extra bits take together.
constexpr uint64_t kSymbolBits = 15 + 5 + 15 + 13;

// Canonical decoding as in the RFC: a table for codes of up to kFastBits bits,
// counts per length for longer ones.
struct HuffmanCode {
    // By the next kFastBits input bits: symbol << 4 | length; 0 for a longer
    // code or a bit pattern no code starts with.
    std::array<uint16_t, 1 << kFastBits> fast{};
    // Codes per length. Build clears count[0], the unused symbols, so that they take no part in
    // numbering the codes.
    std::array<uint16_t, kMaxBits + 1> count{};
    // Symbols ordered by code length, then by value. Entries past the sum of `count` mean nothing,
    // as Build doesn't clear them.
    std::array<uint16_t, kLiteralSymbols> symbols{};

    // False for lengths no decoder accepts: over-subscribed, or incomplete
    // beyond the single one-bit code the RFC allows.
    bool Build(const uint8_t* lengths, int n);
    // The symbol the bits (LSB first) start with and its length; -1 if none.
    int Decode(uint64_t bits, int* length) const;
};

// Codes are numbered with their first bit highest, while Peek puts the stream's first bit lowest.
// Code 110 of length 3 becomes 011, the pattern a table lookup sees.
uint32_t Reverse(uint32_t code, int length) {
    uint32_t reversed = 0;
    for (int i = 0; i < length; ++i) {
        reversed = (reversed << 1) | ((code >> i) & 1);
    }
    return reversed;
}

// Lengths {3, 1, 3, 2} give symbol 1 the code 0, symbol 3 the code 10, symbol 0 the code 110 and
// symbol 2 the code 111; `symbols` then starts 1, 3, 0, 2. Each length must be at most kMaxBits.
// After a false return the object is half built and must not be decoded with.
bool HuffmanCode::Build(const uint8_t* lengths, int n) {
    count.fill(0);
    for (int s = 0; s < n; ++s) {
        ++count[lengths[s]];
    }
    count[0] = 0;
    int left = 1, maxLength = 0;
    for (int len = 1; len <= kMaxBits; ++len) {
        // `left` counts the codes of this length still free: each step doubles it and takes away
        // those used. Below zero, two symbols would share a code.
        left = (left << 1) - count[len];
        if (left < 0) {
            return false;
        }
        maxLength = count[len] != 0 ? len : maxLength;
    }
    // An empty set of lengths also passes, with maxLength 0. A block of literals alone may have
    // such a distance code; Decode then finds no symbol in it.
    if (left > 0 && maxLength > 1) {
        return false;
    }
    std::array<uint16_t, kMaxBits + 2> offsets{};
    for (int len = 1; len <= kMaxBits; ++len) {
        offsets[len + 1] = uint16_t(offsets[len] + count[len]);
    }
    std::array<uint32_t, kMaxBits + 1> next{};
    uint32_t code = 0;
    for (int len = 1; len <= kMaxBits; ++len) {
        // The first code of a length follows the last one of the length before, with a zero bit
        // added. With the lengths above: 0, then (0 + 1) << 1 = 2, then (2 + 1) << 1 = 6.
        code = (code + count[len - 1]) << 1;
        next[len] = code;
    }
    fast.fill(0);
    for (int s = 0; s < n; ++s) {
        const int len = lengths[s];
        if (len == 0) {
            continue;
        }
        symbols[offsets[len]++] = uint16_t(s);
        const uint32_t reversed = Reverse(next[len]++, len);
        if (len <= kFastBits) {
            // The bits above the code belong to whatever follows it, so each of their values gets
            // the same entry. Code 110, reversed to 3, fills 3, 11, 19 and so on in steps of 8. A
            // length is at least 1, so even symbol 0 makes a nonzero entry.
            for (uint32_t r = reversed; r < (1u << kFastBits); r += 1u << len) {
                fast[r] = uint16_t(s << 4 | len);
            }
        }
    }
    return true;
}

int HuffmanCode::Decode(uint64_t bits, int* length) const {
    const uint16_t entry = fast[bits & ((1u << kFastBits) - 1)];
    if (entry != 0) {
        *length = entry & 15;
        return entry >> 4;
    }
    // Longer codes: canonical decoding one bit at a time, codes read MSB first.
    int code = 0, first = 0, index = 0;
    // Starts at length 1 though the table covers short codes, because `first` and `index` add up
    // over the lengths. For 110 in the example of Build, `first` goes 0, 2, 6 and `index` 0, 1, 2;
    // at length 3 the code equals `first`, which gives symbols[2] = 0.
    for (int len = 1; len <= kMaxBits; ++len) {
        code |= int((bits >> (len - 1)) & 1);
        const int n = count[len];
        if (code - first < n) {
            *length = len;
            return symbols[size_t(index + code - first)];
        }
        index += n;
        first = (first + n) << 1;
        code <<= 1;
    }
    return -1;
}

// Indexed by symbol - 257. Symbol 266 has base 13 and one extra bit, so it stands for a length of
// 13 or 14.
constexpr std::array<uint16_t, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                  15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                  67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Indexed by distance symbol. Symbol 10 has base 33 and four extra bits, for distances 33 to 48.
constexpr std::array<uint16_t, 30> kDistanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<uint8_t, 30> kDistanceExtra = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                    4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                    9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// Where each length a header sends belongs. With the smallest count, 4, just 16, 17, 18 and 0 get
// one and the rest stay unused.
constexpr std::array<uint8_t, 19> kCodeLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                      11, 4,  12, 3, 13, 2, 14, 1, 15};

// A view of the input read by bit position. It holds no position of its own, so a step can read
// ahead and give up without undoing anything.
class Bits {
public:
    explicit Bits(std::span<const unsigned char> input) : input_(input) {}
    uint64_t Total() const { return uint64_t(input_.size()) * 8; }
    // At least 56 bits from `bit` on, zeros past the end of the input.
    uint64_t Peek(uint64_t bit) const {
        const uint64_t byte = bit >> 3;
        uint64_t word = 0;
        // The last seven bytes or fewer are copied by their exact count, so that no load reaches
        // past the input.
        if (byte + 8 <= input_.size()) {
            std::memcpy(&word, input_.data() + byte, 8);  // little-endian hosts only
        } else if (byte < input_.size()) {
            std::memcpy(&word, input_.data() + byte, size_t(input_.size() - byte));
        }
        // The shift drops at most seven bits, which leaves room for the 48 of kSymbolBits: one
        // Peek serves a whole match.
        return word >> (bit & 7);
    }
    const unsigned char* At(uint64_t byte) const { return input_.data() + byte; }

private:
    std::span<const unsigned char> input_;
};

}  // namespace

// Defined outside the unnamed namespace because the header declares it and InflateState points to
// it. Shared and const, so copies of a state can use the same codes.
struct BlockCodes {
    HuffmanCode literals;
    HuffmanCode distances;
};

namespace {

// Built on the first call and kept by the static pointer, so EndBlock drops just a reference to
// it.
std::shared_ptr<const BlockCodes> FixedCodes() {
    static const std::shared_ptr<const BlockCodes> fixed = [] {
        auto codes = std::make_shared<BlockCodes>();
        std::array<uint8_t, kLiteralSymbols> lengths{};
        std::fill(lengths.begin(), lengths.begin() + 144, 8);
        std::fill(lengths.begin() + 144, lengths.begin() + 256, 9);
        std::fill(lengths.begin() + 256, lengths.begin() + 280, 7);
        std::fill(lengths.begin() + 280, lengths.end(), 8);
        // The result needs no check: 24 codes of 7 bits, 152 of 8 and 112 of 9 take 96 + 304 + 112
        // = 512 of the 512 nine-bit patterns, a complete code.
        codes->literals.Build(lengths.data(), kLiteralSymbols);
        std::array<uint8_t, kDistanceSymbols> distances{};
        distances.fill(5);
        codes->distances.Build(distances.data(), kDistanceSymbols);
        return codes;
    }();
    return fixed;
}

// Reads a dynamic block's code lengths from `bit` on (past BFINAL and BTYPE);
// nullptr when they are not a valid header or the input ends first.
std::shared_ptr<const BlockCodes> ReadDynamicCodes(const Bits& bits, uint64_t* bit, bool* ranOut) {
    uint64_t at = *bit;
    // Past the input's end the bits read as zeros, which may decode as
    // anything: a header that fails there failed for want of input.
    const auto fail = [&] {
        *ranOut = at + kSymbolBits > bits.Total();
        return nullptr;
    };
    uint64_t word = bits.Peek(at);
    // The counts are sent less their minimum, so literalCount is at least 257 and lengths[256]
    // below lies within the literals.
    const int literalCount = int(word & 31) + 257;
    const int distanceCount = int((word >> 5) & 31) + 1;
    const int codeLengthCount = int((word >> 10) & 15) + 4;
    at += 14;
    if (literalCount > 286 || distanceCount > 30) {
        return fail();
    }
    std::array<uint8_t, 19> codeLengthLengths{};
    for (int i = 0; i < codeLengthCount; ++i) {
        codeLengthLengths[kCodeLengthOrder[size_t(i)]] = uint8_t(bits.Peek(at) & 7);
        at += 3;
    }
    HuffmanCode codeLengths;
    if (!codeLengths.Build(codeLengthLengths.data(), 19)) {
        return fail();
    }
    // Literal and distance lengths form one run, and a repeat may cross from the first into the
    // second. They are split only when the codes are built.
    std::array<uint8_t, 286 + 30> lengths{};
    const int total = literalCount + distanceCount;
    for (int i = 0; i < total;) {
        if (at > bits.Total()) {
            return fail();
        }
        word = bits.Peek(at);
        int used = 0;
        const int symbol = codeLengths.Decode(word, &used);
        if (symbol < 0) {
            return fail();
        }
        at += uint64_t(used);
        word >>= used;
        if (symbol < 16) {
            lengths[size_t(i++)] = uint8_t(symbol);
            continue;
        }
        uint8_t value = 0;
        int repeat = 0;
        if (symbol == 16) {
            // Symbol 16 repeats the length before it, and the first has none.
            if (i == 0) {
                return fail();
            }
            value = lengths[size_t(i - 1)];
            repeat = 3 + int(word & 3);
            at += 2;
        } else if (symbol == 17) {
            repeat = 3 + int(word & 7);
            at += 3;
        } else {
            repeat = 11 + int(word & 127);
            at += 7;
        }
        // Checked before the fill, which would otherwise write past `total` and, with the largest
        // counts, past the array.
        if (i + repeat > total) {
            return fail();
        }
        std::fill_n(lengths.begin() + i, repeat, value);
        i += repeat;
    }
    // Without a code for symbol 256 the block could never end.
    if (at > bits.Total() || lengths[256] == 0) {
        return fail();
    }
    auto codes = std::make_shared<BlockCodes>();
    if (!codes->literals.Build(lengths.data(), literalCount) ||
        !codes->distances.Build(lengths.data() + literalCount, distanceCount)) {
        return fail();
    }
    *bit = at;
    return codes;
}

// One block header. kEnded stands for "read": the caller goes on.
InflateStop ReadHeader(const Bits& bits, InflateState& state, const InflateLimits& limits) {
    // Works on a local position; `state` is written only once the whole header is read and lies
    // within both limits.
    uint64_t at = state.bit;
    const uint64_t word = bits.Peek(at);
    const bool last = (word & 1) != 0;
    const int type = int((word >> 1) & 3);
    at += 3;
    std::shared_ptr<const BlockCodes> codes;
    uint32_t storedLeft = 0;
    if (type == 0) {
        // A stored block's lengths start at a byte boundary: position 3 moves up to 8, while 8
        // stays.
        at = (at + 7) & ~uint64_t(7);
        const uint64_t lengths = bits.Peek(at);
        storedLeft = uint32_t(lengths & 0xFFFF);
        // NLEN is LEN with its bits inverted: 5 goes with 0xFFFA.
        if ((storedLeft ^ 0xFFFF) != ((lengths >> 16) & 0xFFFF)) {
            return InflateStop::kBadData;
        }
        at += 32;
    } else if (type == 1) {
        codes = FixedCodes();
    } else if (type == 2) {
        bool ranOut = false;
        codes = ReadDynamicCodes(bits, &at, &ranOut);
        if (!codes) {
            return ranOut ? InflateStop::kInputEnd : InflateStop::kBadData;
        }
    } else {
        return InflateStop::kBadData;
    }
    if (at > bits.Total()) {
        return InflateStop::kInputEnd;
    }
    // A header may end exactly at stopBit. The end of the input is tested first, so it is what
    // gets reported when both are passed.
    if (at > limits.stopBit) {
        return InflateStop::kStopBit;
    }
    state.bit = at;
    state.last = last;
    state.codes = std::move(codes);
    state.storedLeft = storedLeft;
    state.phase = type == 0 ? InflateState::kStored : InflateState::kHuffman;
    return InflateStop::kEnded;
}

// Needs `last` from the block's header. Dropping the codes may free them, so a caller must not use
// a reference to them afterwards.
void EndBlock(InflateState& state) {
    state.phase = state.last ? InflateState::kDone : InflateState::kHeader;
    state.codes.reset();
}

// Copies as much as the limits let through. What was copied stays even when a stop is returned,
// and `state` moves past it, so a later call goes on with the rest. An empty block ends here with
// nothing copied.
InflateStop CopyStored(const Bits& bits, InflateState& state, MarkedOutput& out,
                       const InflateLimits& limits) {
    const uint64_t byte = state.bit / 8;
    // Taking the smaller value off first gives 0, not a huge unsigned number, when the position is
    // already past the limit.
    const uint64_t available = bits.Total() / 8 - std::min(bits.Total() / 8, byte);
    const uint64_t beforeStop = limits.stopBit / 8 - std::min(limits.stopBit / 8, byte);
    uint64_t n = std::min<uint64_t>({state.storedLeft, available, beforeStop,
                                     limits.maxOutput - std::min(limits.maxOutput, out.size())});
    out.bytes.insert(out.bytes.end(), bits.At(byte), bits.At(byte) + n);
    out.origin.resize(out.bytes.size(), MarkedOutput::kKnown);
    if (limits.distances != nullptr) {
        limits.distances->resize(limits.distances->size() + n, 0);
    }
    state.bit += n * 8;
    state.storedLeft -= uint32_t(n);
    if (state.storedLeft == 0) {
        EndBlock(state);
        return InflateStop::kEnded;
    }
    if (out.size() >= limits.maxOutput) {
        return InflateStop::kOutputFull;
    }
    return n == available ? InflateStop::kInputEnd : InflateStop::kStopBit;
}

// Appends a match, byte by byte since it may overlap itself.
void CopyMatch(MarkedOutput& out, uint64_t distance, uint64_t length) {
    for (uint64_t i = 0; i < length; ++i) {
        const size_t at = out.size();
        // Tested per byte because the output grows. With 3 bytes out, distance 5 and length 4, the
        // first two are unknown and the next two copy bytes 0 and 1. The origin is copied along,
        // so an unknown byte stays traceable through chains of matches.
        if (distance > at) {
            out.bytes.push_back(0);
            out.origin.push_back(MarkedOutput::kBeforeStart);
        } else {
            out.bytes.push_back(out.bytes[at - distance]);
            out.origin.push_back(out.origin[at - distance]);
        }
    }
}

// Decodes one literal, match or end of block.
InflateStop DecodeSymbol(const Bits& bits, InflateState& state, MarkedOutput& out,
                         const InflateLimits& limits) {
    // `state.codes` must not be null in the kHuffman phase; ReadHeader sets it for each such
    // block.
    const BlockCodes& codes = *state.codes;
    // Near the end, the zeros Peek adds may be what failed to decode, so a failure there counts as
    // missing input.
    const InflateStop bad =
        state.bit + kSymbolBits > bits.Total() ? InflateStop::kInputEnd : InflateStop::kBadData;
    uint64_t word = bits.Peek(state.bit);
    int used = 0;
    const int symbol = codes.literals.Decode(word, &used);
    if (symbol < 0 || symbol > 285) {
        return bad;
    }
    uint64_t at = state.bit + uint64_t(used);
    uint64_t length = 0, distance = 0;
    if (symbol > 256) {
        const size_t l = size_t(symbol - 257);
        word >>= used;
        length = kLengthBase[l] + (word & ((1u << kLengthExtra[l]) - 1));
        at += kLengthExtra[l];
        word >>= kLengthExtra[l];
        int distanceUsed = 0;
        const int d = codes.distances.Decode(word, &distanceUsed);
        if (d < 0 || d > 29) {
            return bad;
        }
        word >>= distanceUsed;
        distance = kDistanceBase[size_t(d)] + (word & ((1u << kDistanceExtra[size_t(d)]) - 1));
        at += uint64_t(distanceUsed) + kDistanceExtra[size_t(d)];
    }
    if (at > bits.Total()) {
        return InflateStop::kInputEnd;
    }
    if (at > limits.stopBit) {
        return InflateStop::kStopBit;
    }
    if (symbol == 256) {
        state.bit = at;
        EndBlock(state);
        return InflateStop::kEnded;
    }
    // Comes after the check for the input's end, since a distance made partly of added zeros
    // proves nothing about the data.
    if (distance > out.size() && !limits.unknownHistory) {
        return bad;
    }
    if (limits.symbolStarts != nullptr) {
        limits.symbolStarts->push_back(state.bit);
    }
    state.bit = at;
    // Inflate calls this only with room for at least one byte, so the subtraction can't wrap. With
    // 98 of 100 bytes out, a match of 10 writes 2; state.bit is already past it, and a later call
    // doesn't write the other 8.
    const uint64_t written = symbol < 256 ? 1 : std::min(length, limits.maxOutput - out.size());
    if (symbol < 256) {
        out.bytes.push_back(uint8_t(symbol));
        out.origin.push_back(MarkedOutput::kKnown);
    } else {
        CopyMatch(out, distance, written);
    }
    if (limits.distances != nullptr) {
        limits.distances->resize(limits.distances->size() + written,
                                 symbol < 256 ? 0 : uint32_t(distance));
    }
    return InflateStop::kEnded;
}

}  // namespace

void MarkedOutput::AppendUnknown(size_t length) {
    const size_t start = bytes.size();
    bytes.resize(start + length, 0);
    origin.resize(start + length);
    for (size_t i = start; i < start + length; ++i) {
        // Positions from kBeforeStart up would read as one of the two markers, so those bytes get
        // kBeforeStart.
        origin[i] = i < MarkedOutput::kBeforeStart ? uint32_t(i) : kBeforeStart;
    }
}

// `codes` must not be null, as DecodeSymbol uses it at once. `last` decides whether the block's
// end leads to kDone or to another header.
InflateState StateInBlock(uint64_t bit, std::shared_ptr<const BlockCodes> codes, bool last) {
    InflateState state;
    state.bit = bit;
    state.last = last;
    state.phase = InflateState::kHuffman;
    state.codes = std::move(codes);
    return state;
}

InflateStop Inflate(std::span<const unsigned char> input, InflateState& state, MarkedOutput& out,
                    const InflateLimits& limits) {
    const Bits bits(input);
    uint64_t symbols = 0;
    while (state.phase != InflateState::kDone) {
        // Tested before each step, so output that reaches the limit exactly stops here even if
        // just the end-of-block code is left to read.
        if (out.size() >= limits.maxOutput) {
            return InflateStop::kOutputFull;
        }
        // Counts steps within this call: headers, stored copies and end-of-block codes use up
        // maxSymbols as literals and matches do.
        if (symbols++ >= limits.maxSymbols) {
            return InflateStop::kSymbols;
        }
        InflateStop step = InflateStop::kEnded;
        const InflateState::Phase started = state.phase;
        if (state.phase == InflateState::kHeader) {
            step = ReadHeader(bits, state, limits);
        } else if (state.phase == InflateState::kStored) {
            step = CopyStored(bits, state, out, limits);
        } else {
            step = DecodeSymbol(bits, state, out, limits);
        }
        if (step != InflateStop::kEnded) {
            return step;
        }
        // After a finished step the phase is kHeader or kDone only if EndBlock ran, as a header
        // always leads to kStored or kHuffman.
        if (limits.stopAtBlockEnd && state.phase != InflateState::kHuffman &&
            state.phase != InflateState::kStored && started != InflateState::kHeader) {
            return state.phase == InflateState::kDone ? InflateStop::kEnded
                                                      : InflateStop::kBlockEnd;
        }
    }
    return InflateStop::kEnded;
}

}  // namespace plexarc
