#include "CrcReach.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

namespace plexarc {
namespace {

uint32_t Crc(const std::vector<unsigned char>& bytes) {
    return uint32_t(crc32_z(0, bytes.data(), bytes.size()));
}

// Output written by literals and copies: `distances[i]` 0 for a literal.
std::vector<unsigned char> Write(const std::vector<unsigned char>& literals,
                                 const std::vector<uint32_t>& distances,
                                 std::vector<unsigned char> prefix) {
    for (size_t i = prefix.size(); i < distances.size(); ++i) {
        prefix.push_back(distances[i] == 0 ? literals[i] : prefix[i - distances[i]]);
    }
    return prefix;
}

// A trial writes its own bytes over the start of the stretch and the damaged
// decode's copies carry them on: the CRC moves as the reach says, for trials
// of every length and copies that chain, reach before the stretch, or stay
// inside the trial's bytes.
TEST(CrcReach, MovesTheCrcAsDecodingTheTrialToTheEndDoes) {
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        const size_t n = 50 + random() % 400;
        const size_t from = random() % 40;
        std::vector<unsigned char> literals(n);
        std::vector<uint32_t> distances(n);
        for (size_t i = 0; i < n; ++i) {
            literals[i] = uint8_t(random());
            distances[i] = i > 0 && random() % 3 != 0 ? uint32_t(1 + random() % i) : 0;
        }
        const std::vector<unsigned char> damaged = Write(literals, distances, {});
        const size_t length = 1 + random() % std::min<size_t>(60, n - from);
        std::vector<unsigned char> trial(damaged.begin(), damaged.begin() + ptrdiff_t(from));
        for (size_t i = 0; i < length; ++i) {
            trial.push_back(random() % 2 ? damaged[from + i] : uint8_t(random()));
        }
        const std::vector<unsigned char> whole = Write(literals, distances, trial);
        const CrcReach reach(std::span<const uint32_t>(distances).subspan(from), from);
        EXPECT_EQ(reach.Change(std::span(whole).subspan(from, length),
                               std::span(damaged).subspan(from, length)),
                  Crc(whole) ^ Crc(damaged))
            << "round " << round;
    }
}

}  // namespace
}  // namespace plexarc
