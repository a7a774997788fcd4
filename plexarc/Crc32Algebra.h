// Crc32Algebra.h -- products of polynomials modulo the CRC-32 polynomial, in zlib's reflected form
//
// A CRC-32 is linear over GF(2): the XOR of two equal-length messages' CRCs
// is the CRC's polynomial remainder of their difference. zlib exports the
// products it combines CRCs with: crc32_combine_gen64(n) is x^(8n), and
// crc32_combine_op(a, 0, b) is a times b, both mod the polynomial, with bit 31
// standing for x^0.
#pragma once

#include <zlib.h>

#include <cstdint>

namespace plexarc::crc32algebra {

inline constexpr uint32_t kOne = 0x80000000u;
// x^-1: (P(x) - 1) / x, since x (P(x) - 1) / x = P(x) - 1 = 1 mod P.
inline constexpr uint32_t kInverseX = (0xEDB88320u << 1) | 1u;

inline uint32_t Times(uint32_t a, uint32_t b) {
    return uint32_t(crc32_combine_op(a, 0, b));
}

// x^(8n).
inline uint32_t PowerOfX8(uint64_t n) {
    return uint32_t(crc32_combine_gen64(z_off64_t(n)));
}

inline uint32_t Power(uint32_t a, unsigned n) {
    uint32_t p = kOne;
    for (unsigned i = 0; i < n; ++i) {
        p = Times(p, a);
    }
    return p;
}

}  // namespace plexarc::crc32algebra
