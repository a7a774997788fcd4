// CrcBurst.cpp -- the syndrome of a change of the bytes B ending at q is
// B(x) x^32 x^(8 (n-1-q)): times x^-32 x^(-8k) it has degree below 8 * bytes
// exactly when k = n-1-q
#include "CrcBurst.h"

#include "Crc32Algebra.h"

namespace plexarc {

std::vector<uint64_t> ShortChangeEnds(uint32_t syndrome, uint64_t n, unsigned bytes, size_t most) {
    using namespace crc32algebra;
    std::vector<uint64_t> ends;
    if (syndrome == 0 || bytes == 0 || bytes > 3) {
        return ends;
    }
    // With bit 31 for x^0, the coefficients of x^(8 * bytes) and up are the
    // low bits.
    const uint32_t high = (uint32_t(1) << (32 - 8 * bytes)) - 1;
    const uint32_t step = Power(kInverseX, 8);
    uint32_t v = Times(syndrome, Power(kInverseX, 32));
    for (uint64_t k = 0; k < n && ends.size() < most; ++k) {
        if ((v & high) == 0 && n - k >= bytes) {
            ends.push_back(n - 1 - k);
        }
        v = Times(v, step);
    }
    return ends;
}

}  // namespace plexarc
