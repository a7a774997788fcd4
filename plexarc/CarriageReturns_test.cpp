// CarriageReturns_test.cpp -- the 0D bytes a transfer took out of an entry's data go back where its
// CRC proves them, and nowhere else
#include "CarriageReturns.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>

#include "testing/LineEndingText.h"
#include "testing/ZipBytes.h"

namespace plexarc {
namespace {

size_t Pairs(const std::string& bytes) {
    size_t n = 0;
    for (size_t i = 0; i + 1 < bytes.size(); ++i) {
        n += bytes[i] == '\r' && bytes[i + 1] == '\n';
    }
    return n;
}

// Text whose compressed form (at `level`) holds exactly `pairs`
// CR LF pairs, and lone line feeds besides.
std::string TextWhoseDataHolds(size_t pairs, int level, std::string* compressed) {
    for (uint32_t seed = 1;; ++seed) {
        std::mt19937 random(seed);
        std::string text;
        for (int i = 0; i < 2500; ++i) {
            text += "<a:t>word" + std::to_string(random() % 5000) + "</a:t>" +
                    (random() % 900 == 0 ? "\r\n"
                     : random() % 5 == 0 ? "\n"
                                         : "");
        }
        *compressed = testing::Deflate(text, level);
        if (Pairs(*compressed) == pairs) {
            return text;
        }
    }
}

using testing::Crc;

std::string PutBack(const std::string& data, const std::vector<size_t>& at) {
    std::string out = data;
    for (size_t i = at.size(); i-- > 0;) {
        out.insert(at[i], 1, '\r');
    }
    return out;
}

TEST(PlaceCarriageReturns, FindsWhereTheyWentInDeflatedData) {
    struct Case {
        const char* what;
        size_t pairs;
        int level;
    };
    // More pairs take the same steps, one after the other: each is found
    // as the first trial that gets further than the stream without it.
    for (const Case& c :
         {Case{"one pair, Huffman coded", 1, 9}, Case{"two pairs, Huffman coded", 2, 9},
          Case{"one pair in a stored block of a deflate stream", 1, 0}}) {
        SCOPED_TRACE(c.what);
        std::string compressed;
        const std::string text = TextWhoseDataHolds(c.pairs, c.level, &compressed);
        const std::string converted = testing::ToLf(compressed);
        const size_t missing = compressed.size() - converted.size();
        const auto at = PlaceCarriageReturns(
            std::span(reinterpret_cast<const unsigned char*>(converted.data()), converted.size()),
            missing, {8, Crc(text), text.size()});
        ASSERT_TRUE(at.has_value());
        EXPECT_EQ(PutBack(converted, *at), compressed);
    }
}

// A sheet's worth of rows: large, and so alike that a stream that lost a 0D
// falls back in step and decodes on to its end with the wrong text, never
// failing. Trying every line feed to the end cost more than the search may
// spend; where the markup first breaks shows the place.
TEST(PlaceCarriageReturns, FindsThemInALargeXmlPartWhoseStreamRunsOn) {
    std::string compressed, text;
    for (uint32_t seed = 1; Pairs(compressed) < 4; ++seed) {
        std::mt19937 random(seed);
        text = "<?xml version=\"1.0\"?><x:worksheet xmlns:x=\"urn:x\"><x:sheetData>";
        for (int row = 1; text.size() < (1 << 20); ++row) {
            text += "<x:row r=\"" + std::to_string(row) + "\">";
            for (const char* column : {"A", "B", "C", "D"}) {
                text += std::string("<x:c r=\"") + column + std::to_string(row) +
                        "\" t=\"n\"><x:v>" +
                        std::to_string(random() % (row % 7 == 0 ? 100000 : 300)) + "</x:v></x:c>";
            }
            text += "</x:row>";
        }
        text += "</x:sheetData></x:worksheet>";
        compressed = testing::Deflate(text, 6);
    }
    const std::string converted = testing::ToLf(compressed);
    const size_t missing = compressed.size() - converted.size();
    const auto at = PlaceCarriageReturns(
        std::span(reinterpret_cast<const unsigned char*>(converted.data()), converted.size()),
        missing, {8, Crc(text), text.size()});
    ASSERT_TRUE(at.has_value()) << missing << " lost";
    EXPECT_EQ(PutBack(converted, *at), compressed);
}

// Stored data: the CRC alone says where they went, among many line feeds.
TEST(PlaceCarriageReturns, StoredDataTakesThemBackByItsCrc) {
    std::mt19937 random(7);
    std::string noise;
    for (int i = 0; i < 20000; ++i) {
        noise += char(random() % 64 == 0 ? '\n' : 'a' + random() % 26);
    }
    for (const size_t pairs : {1, 2, 3}) {
        SCOPED_TRACE(pairs);
        std::string part = noise;
        for (size_t i = 0; i < pairs; ++i) {
            part.insert(1000 + 6000 * i, "\r\n");
        }
        const std::string converted = testing::ToLf(part);
        ASSERT_EQ(part.size() - converted.size(), pairs);
        const auto at = PlaceCarriageReturns(
            std::span(reinterpret_cast<const unsigned char*>(converted.data()), converted.size()),
            pairs, {0, Crc(part), part.size()});
        ASSERT_TRUE(at.has_value());
        EXPECT_EQ(PutBack(converted, *at), part);
    }
}

// Nothing is placed where the CRC does not prove it: a wrong CRC, a count
// that cannot be, a method the search does not know.
TEST(PlaceCarriageReturns, RefusesWhatItCannotProve) {
    std::string compressed;
    const std::string text = TextWhoseDataHolds(1, 9, &compressed);
    const std::string converted = testing::ToLf(compressed);
    const std::span data(reinterpret_cast<const unsigned char*>(converted.data()),
                         converted.size());
    EXPECT_FALSE(PlaceCarriageReturns(data, 1, {8, Crc(text) ^ 1, text.size()}));
    EXPECT_FALSE(PlaceCarriageReturns(data, 1, {8, Crc(text), text.size() + 1}));
    EXPECT_FALSE(PlaceCarriageReturns(data, converted.size() + 1, {8, Crc(text), text.size()}));
    EXPECT_FALSE(PlaceCarriageReturns(data, 1, {12, Crc(text), text.size()}));
    EXPECT_EQ(PlaceCarriageReturns(data, 0, {8, Crc(text), text.size()}), std::vector<size_t>{});
}

}  // namespace
}  // namespace plexarc
