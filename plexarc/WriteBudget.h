// WriteBudget.h -- how many bytes one extraction may still write
#pragma once

#include <algorithm>
#include <cstdint>

namespace plexarc {

// Declared sizes come from damaged or hostile headers, so they cannot be allowed
// to decide how much lands on disk. No genuine deflate stream expands beyond
// 1032:1, so 1032 times the source size plus 1 MiB bounds every honest package;
// past that, decoding and padding stop.
class WriteBudget {
public:
    static constexpr uint64_t kMaxExpansion = 1032;
    static constexpr uint64_t kSlack = 1 << 20;

    explicit WriteBudget(uint64_t sourceSize)
        : remaining_(sourceSize > (UINT64_MAX - kSlack) / kMaxExpansion
                         ? UINT64_MAX
                         : sourceSize * kMaxExpansion + kSlack) {}

    // Grants up to `wanted` bytes and counts them as written.
    uint64_t Take(uint64_t wanted) {
        const uint64_t granted = std::min(wanted, remaining_);
        remaining_ -= granted;
        return granted;
    }
    uint64_t Remaining() const { return remaining_; }

private:
    uint64_t remaining_;
};

}  // namespace plexarc
