// TextEscape_test.cpp -- any name gives valid JSON and harmless terminal text
#include "TextEscape.h"

#include <gtest/gtest.h>

#include <ostream>

namespace platform {
namespace {

// Runs a table of byte strings through JsonString and TerminalText and compares both results with
// the text written out by hand. Each row holds one input and its two expected forms, and the
// parameterized test checks them together, so a failure names the row by its label. A separate
// test covers TerminalText with its second argument set to true.
struct Escape {
    const char* label;
    // `json` omits the enclosing quotes, which the test adds. The strings are built from literals,
    // so a NUL inside one would cut it short.
    std::string bytes, json, terminal;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Escape.
void PrintTo(const Escape& e, std::ostream* os) {
    *os << e.label;
}

class Escapes : public ::testing::TestWithParam<Escape> {};

TEST_P(Escapes, AreLosslessAndHarmless) {
    EXPECT_EQ(JsonString(GetParam().bytes), "\"" + GetParam().json + "\"");
    EXPECT_EQ(TerminalText(GetParam().bytes), GetParam().terminal);
}

// Some literals are split because a hex escape takes every hex digit after it: "\x9b2J" would read
// as \x9b2. The last row holds U+2029, U+202F, U+2065 and U+206A, the code points just outside the
// escaped ranges U+202A to U+202E and U+2066 to U+2069.
INSTANTIATE_TEST_SUITE_P(
    Table, Escapes,
    ::testing::Values(
        Escape{"plain", "deck.pptx", "deck.pptx", "deck.pptx"},
        Escape{"quote and backslash", "a\"b\\c", "a\\\"b\\\\c", "a\"b\\c"},
        Escape{"valid UTF-8 of every length", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x93\x8a",
               "\xc3\xa9\xe2\x82\xac\xf0\x9f\x93\x8a", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x93\x8a"},
        Escape{"Latin-1 byte", "caf\xe9.pptx", "caf\\udce9.pptx", "caf\\xe9.pptx"},
        Escape{"overlong slash", "\xc0\xaf", "\\udcc0\\udcaf", "\\xc0\\xaf"},
        Escape{"encoded surrogate", "\xed\xa0\x80", "\\udced\\udca0\\udc80", "\\xed\\xa0\\x80"},
        Escape{"cut sequence", "\xe2\x82", "\\udce2\\udc82", "\\xe2\\x82"},
        Escape{"terminal escape", "\x1b[31mred", "\\u001b[31mred", "\\x1b[31mred"},
        Escape{"line break, tab, DEL", "a\nb\tc\x7f", "a\\nb\\tc\\u007f", "a\\x0ab\\x09c\\x7f"},
        Escape{"C1 control as UTF-8",
               "\xc2\x9b"
               "2J",
               "\\u009b2J", "\\u009b2J"},
        Escape{"C1 control as a raw byte",
               "\x9b"
               "2J",
               "\\udc9b2J", "\\x9b2J"},
        // "report\u202Excod.pptx" shows as "reportdocx.pptx" on a terminal that
        // honours the override; every embedding, override and isolate is shown.
        Escape{"right-to-left override", "report\xe2\x80\xaexcod.pptx", "report\\u202excod.pptx",
               "report\\u202excod.pptx"},
        Escape{"embeddings, overrides, pop",
               "\xe2\x80\xaa"
               "a\xe2\x80\xab"
               "b\xe2\x80\xac"
               "c\xe2\x80\xad",
               "\\u202aa\\u202bb\\u202cc\\u202d", "\\u202aa\\u202bb\\u202cc\\u202d"},
        Escape{"isolates", "\xe2\x81\xa6x\xe2\x81\xa7y\xe2\x81\xa8z\xe2\x81\xa9",
               "\\u2066x\\u2067y\\u2068z\\u2069", "\\u2066x\\u2067y\\u2068z\\u2069"},
        Escape{"neighbours stay", "\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa",
               "\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa",
               "\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa"}));

TEST(TextEscape, DiagnosticsKeepTheirLineBreaks) {
    // With true, line feed and tab pass through, where the table expects \x0a and \x09; ESC and
    // BEL are still escaped.
    EXPECT_EQ(TerminalText("part\x1b]0;x\x07\n\tnext\n", true), "part\\x1b]0;x\\x07\n\tnext\n");
}

}  // namespace
}  // namespace platform
