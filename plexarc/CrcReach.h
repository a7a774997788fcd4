// CrcReach.h -- how a trial that changes the first bytes of a stretch of a decoded entry moves its
// CRC-32, through every later byte copied from them
//
// A trial repair changes a few symbols and then falls back onto the damaged
// decode's own symbols: the output differs in the bytes the trial decoded
// and, through the back-references that copy from them, at scattered places
// after. Copying is linear, and so is the CRC-32 over GF(2): a byte reaches the
// CRC through the sum of x^(8*(N-1-q)) over its own place and every place q a
// chain of copies carries it to. With each byte's sum over the damaged
// decode's copies known once, a trial is tested in the bytes it decoded, not
// by decoding to the end.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace plexarc {

class CrcReach {
public:
    // `distances[i]` is the distance of the match that wrote byte `from + i`
    // of the damaged output (0 for a literal), to its end `n`.
    CrcReach(std::span<const uint32_t> distances, uint64_t from);

    // The XOR to the whole output's CRC-32 when a trial wrote `trial` at
    // `from` in place of the damaged decode's `damaged` (the same length; the
    // first `same` bytes of the two are known equal) and then decoded the
    // damaged decode's own symbols to the end.
    uint32_t Change(std::span<const unsigned char> trial, std::span<const unsigned char> damaged,
                    size_t same = 0) const;

    // The same for one byte changed alone, at `at`.
    uint32_t ChangeAt(uint64_t at, uint8_t delta) const;

private:
    static constexpr uint32_t kLiteral = UINT32_MAX;
    uint64_t from_;
    std::vector<uint32_t> parent_;  // per byte: what it was copied from, relative to from_
    std::vector<uint32_t> reach_;   // per byte: its sum, as a polynomial mod the CRC's
};

}  // namespace plexarc
