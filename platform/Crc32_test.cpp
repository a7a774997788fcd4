// Crc32_test.cpp -- the fast CRC-32 gives zlib's results, whole or in pieces
#include "Crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

namespace platform {
namespace {

// Bytes that exercise the folding paths: lengths below, at and past the wide
// blocks, at an odd start in memory.
std::vector<unsigned char> Sample(size_t length) {
    std::vector<unsigned char> bytes(length + 1);
    uint32_t state = 12345;
    for (unsigned char& b : bytes) {
        state = state * 1103515245u + 12345u;
        b = static_cast<unsigned char>(state >> 24);
    }
    return bytes;
}

uint32_t ZlibCrc(const unsigned char* data, size_t length) {
    return uint32_t(crc32_z(crc32(0, Z_NULL, 0), data, length));
}

TEST(Crc32, MatchesZlibWholeAndInPieces) {
    struct Case {
        size_t length;
        size_t piece;  // continued every `piece` bytes
    };
    const Case cases[] = {{0, 1},    {1, 1},       {7, 3},          {64, 64},
                          {255, 16}, {4096, 1000}, {100003, 65536}, {1 << 20, 7777}};
    for (const Case& c : cases) {
        const std::vector<unsigned char> bytes = Sample(c.length);
        const unsigned char* start = bytes.data() + 1;  // not aligned
        uint32_t pieces = 0;
        for (size_t at = 0; at < c.length; at += c.piece) {
            pieces = Crc32(pieces, start + at, std::min(c.piece, c.length - at));
        }
        EXPECT_EQ(Crc32(0, start, c.length), ZlibCrc(start, c.length)) << c.length;
        EXPECT_EQ(pieces, ZlibCrc(start, c.length)) << c.length << " by " << c.piece;
    }
}

TEST(Crc32, KnownValue) {
    const std::string check = "123456789";  // the CRC-32 catalogue's check value
    EXPECT_EQ(Crc32(0, check.data(), check.size()), 0xCBF43926u);
}

}  // namespace
}  // namespace platform
