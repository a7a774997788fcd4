#include "CrcReach.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <random>

#include "CrcBurst.h"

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

// A change of one, two or three bytes anywhere is found at its place, among
// the few places that explain the syndrome by chance.
TEST(ShortChangeEnds, FindsWhereAShortChangeExplainsTheCrc) {
    std::mt19937 random(11);
    for (unsigned bytes = 1; bytes <= 3; ++bytes) {
        for (int round = 0; round < 20; ++round) {
            std::vector<unsigned char> message(200 + random() % 3000);
            for (unsigned char& c : message) {
                c = uint8_t(random());
            }
            std::vector<unsigned char> changed = message;
            const size_t end = bytes - 1 + random() % (message.size() - bytes + 1);
            for (size_t i = end + 1 - bytes; i <= end; ++i) {
                changed[i] ^= uint8_t(1 + random() % 255);
            }
            const std::vector<uint64_t> ends =
                ShortChangeEnds(Crc(message) ^ Crc(changed), message.size(), bytes, 1000);
            EXPECT_NE(std::find(ends.begin(), ends.end(), end), ends.end())
                << bytes << " bytes ending at " << end;
            if (bytes < 3) {
                EXPECT_LE(ends.size(), 2u) << "places that explain a change by chance";
            }
        }
    }
    EXPECT_TRUE(ShortChangeEnds(0, 100, 2, 10).empty());
}

}  // namespace
}  // namespace plexarc
