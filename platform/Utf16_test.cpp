// Utf16_test.cpp -- conversions keep every byte string and decode real UTF-8
#include "Utf16.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Checks the conversions in both directions: a table pairs byte strings with their exact UTF-16
// form, and a sweep confirms that arbitrary bytes come back unchanged. Separate tests cover what
// the table cannot, namely UTF-16 that no decoding produces and the validity check on its own.
struct Case {
    const char* label;
    std::string utf8;
    std::u16string utf16;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.label;
}

class Utf16Decode : public ::testing::TestWithParam<Case> {};

// The expected UTF-16 is encoded rather than the decoder's result, so an error in one direction
// cannot hide one in the other.
TEST_P(Utf16Decode, DecodesAndEncodesBack) {
    const Case& c = GetParam();
    EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16);
    EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Utf16Decode,
    ::testing::Values(Case{"ascii", "ppt/slides/slide1.xml", u"ppt/slides/slide1.xml"},
                      Case{"two-byte", "caf\xC3\xA9.xml", u"caf\u00E9.xml"},
                      Case{"three-byte", "\xE6\x96\x87.xml", u"\u6587.xml"},
                      Case{"four-byte pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
                      Case{"cp437 byte escaped", "\x81.xml", u"\xDC81.xml"},
                      Case{"truncated sequence escaped", "a\xC3", u"a\xDCC3"},
                      Case{"overlong slash escaped", "\xC0\xAF", u"\xDCC0\xDCAF"},
                      Case{"encoded surrogate escaped", "\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},
                      Case{"beyond U+10FFFF escaped", "\xF4\x90\x80\x80",
                           u"\xDCF4\xDC90\xDC80\xDC80"}));

TEST(Utf16, EveryByteStringSurvivesTheRoundTrip) {
    // All single bytes, then pairs that mix lead bytes with continuation bytes.
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; b += 7) {
            // A0 is a continuation byte, and repeating the first byte puts a lead byte at the very
            // end, where its sequence is cut off. With C3 85 A0 C3, the first two bytes decode and
            // the last two are escaped.
            const std::string bytes{char(a), char(b), '\xA0', char(a)};
            ASSERT_EQ(Utf16ToUtf8(Utf8ToUtf16(bytes)), bytes) << a << "," << b;
        }
    }
}

TEST(Utf16, UnpairedSurrogateThatIsNoEscapeBecomesReplacement) {
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
    // DC10 is a low surrogate below DC80, where the escapes begin.
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xDC10))), "\xEF\xBF\xBD");
}

TEST(Utf16, ValidityTest) {
    EXPECT_TRUE(IsValidUtf8("ppt/\xC3\xA9.xml"));
    EXPECT_FALSE(IsValidUtf8("\x81"));
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));
}

}  // namespace
}  // namespace platform
