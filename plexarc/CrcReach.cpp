// CrcReach.cpp -- the sums of the CRC's powers of x over each byte's copies
#include "CrcReach.h"

#include <zlib.h>

#include <array>

#include "Crc32Algebra.h"

namespace plexarc {
namespace {

using crc32algebra::Times;

// The change to a one-byte message's CRC-32 when its byte is XORed with each value.
const std::array<uint32_t, 256>& ByteChanges() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        const unsigned char zero = 0;
        const uint32_t base = uint32_t(crc32_z(0, &zero, 1));
        for (int v = 0; v < 256; ++v) {
            const unsigned char byte = uint8_t(v);
            t[size_t(v)] = uint32_t(crc32_z(0, &byte, 1)) ^ base;
        }
        return t;
    }();
    return table;
}

}  // namespace

CrcReach::CrcReach(std::span<const uint32_t> distances, uint64_t from)
    : from_(from), parent_(distances.size()), reach_(distances.size()) {
    for (size_t i = 0; i < distances.size(); ++i) {
        parent_[i] = distances[i] == 0 || distances[i] > i ? kLiteral : uint32_t(i - distances[i]);
    }
    // From the end backwards: one more byte after a place is one more factor
    // x^8, and every copy of a byte lies after it, so its sum is whole by the
    // time the pass reaches it.
    const uint32_t x8 = crc32algebra::PowerOfX8(1);
    uint32_t power = crc32algebra::kOne;
    for (size_t i = distances.size(); i-- > 0;) {
        reach_[i] ^= power;
        power = Times(power, x8);
        if (parent_[i] != kLiteral) {
            reach_[parent_[i]] ^= reach_[i];
        }
    }
}

uint32_t CrcReach::ChangeAt(uint64_t at, uint8_t delta) const {
    return Times(reach_[size_t(at - from_)], ByteChanges()[delta]);
}

uint32_t CrcReach::Change(std::span<const unsigned char> trial,
                          std::span<const unsigned char> damaged, size_t same) const {
    // Inside the trial's bytes the damaged decode's copies do not stand: a
    // byte's sum loses those of its copies there, which the trial wrote itself.
    std::vector<uint32_t> sums(trial.size() - same);
    for (size_t i = same; i < trial.size(); ++i) {
        sums[i - same] ^= reach_[i];
        if (parent_[i] != kLiteral && parent_[i] >= same) {
            sums[parent_[i] - same] ^= reach_[i];
        }
    }
    uint32_t change = 0;
    for (size_t i = same; i < trial.size(); ++i) {
        if (trial[i] != damaged[i]) {
            change ^= Times(sums[i - same], ByteChanges()[trial[i] ^ damaged[i]]);
        }
    }
    return change;
}

}  // namespace plexarc
