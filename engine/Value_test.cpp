// Value_test.cpp -- the bridge value: kinds, text conversion, equality
#include "engine/Value.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// The lengths given with "a\0b" matter: without them both literals would end at the NUL and the
// row would compare "a" with "a". The last row shows that one invalid byte becomes one U+FFFD and
// the text after it survives.
TEST(Value, TextConversionOfEachKind) {
    struct Case {
        Value value;
        std::u16string text;
    } cases[] = {
        {Value(), u""},
        {Value::MakeInteger(0), u"0"},
        {Value::MakeInteger(-2147483647 - 1), u"-2147483648"},
        {Value::MakeInteger(5), u"5"},
        {Value::MakeString(u"C:\\x"), u"C:\\x"},
        {Value::MakeStringUtf8("caf\xC3\xA9 \xF0\x9F\x98\x80"), u"caf\u00e9 \U0001F600"},
        {Value::MakeStringUtf8(std::string_view("a\0b", 3)), std::u16string(u"a\0b", 3)},
        {Value::MakeStringUtf8("bad \xFF byte"), u"bad \uFFFD byte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.ToTextUtf8());
        EXPECT_EQ(c.value.ToText(), c.text);
    }
}

TEST(Value, Utf8TextRoundTripsAndReplacesLoneSurrogates) {
    EXPECT_EQ(Value::MakeStringUtf8("\xF0\x9F\x98\x80 x").ToTextUtf8(), "\xF0\x9F\x98\x80 x");
    // 0xD800 is a high surrogate with nothing after it, so it comes out as EF BF BD, the UTF-8
    // form of U+FFFD.
    EXPECT_EQ(Value::MakeString(std::u16string(1, char16_t(0xD800))).ToTextUtf8(), "\xEF\xBF\xBD");
    EXPECT_EQ(Value::MakeInteger(-12).ToTextUtf8(), "-12");
}

TEST(Value, EqualityNeedsTheSameKind) {
    EXPECT_EQ(Value::MakeInteger(0), Value::MakeInteger(0));
    EXPECT_NE(Value::MakeInteger(0), Value::MakeString(u"0"));
    // Both sides hold integer 0 and an empty string, so only the kind tells them apart; the same
    // goes for the empty string below.
    EXPECT_NE(Value::MakeInteger(0), Value());
    EXPECT_NE(Value::MakeString(u""), Value());
    EXPECT_EQ(Value(), Value());
    EXPECT_TRUE(Value().IsUndefined());
    EXPECT_EQ(Value::MakeString(u"x").integer(), 0);
    EXPECT_TRUE(Value::MakeInteger(3).string().empty());
}

}  // namespace
}  // namespace engine
