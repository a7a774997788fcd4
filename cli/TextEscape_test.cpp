// TextEscape_test.cpp -- any file name gives valid JSON and harmless terminal text
#include "TextEscape.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/Files.h"
#include "platform/testing/ScratchFolder.h"
#include "testing/CliRun.h"

namespace mendora::cli {
namespace {

// Tests JsonString and TerminalText directly, then through the command-line program. Each Escape
// row holds an input and its two expected renderings; label only identifies a failing row, and
// json leaves out the enclosing quotes, which the test adds. The last test runs a repair on files
// with awkward names and compares the names Python reads from the report with the originals. Both
// sides of that comparison are in hex, so exact bytes are matched.
struct Escape {
    const char* label;
    std::string bytes, json, terminal;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in Escape's namespace; a
// failing row is then reported by its label.
void PrintTo(const Escape& e, std::ostream* os) {
    *os << e.label;
}

class Escapes : public ::testing::TestWithParam<Escape> {};

TEST_P(Escapes, AreLosslessAndHarmless) {
    EXPECT_EQ(JsonString(GetParam().bytes), "\"" + GetParam().json + "\"");
    EXPECT_EQ(TerminalText(GetParam().bytes), GetParam().terminal);
}

// Some literals are split because a hex escape takes every hex digit after it: "\x9b2J" in one
// piece would read \x9b2 as a single character. The last row holds U+2029, U+202F, U+2065 and
// U+206A, the code points just outside the two escaped ranges, so a range widened by one fails.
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
    EXPECT_EQ(TerminalText("part\x1b]0;x\x07\n\tnext\n", true), "part\\x1b]0;x\\x07\n\tnext\n");
}

// Runs python3's strict JSON parser on the report and gives back the input and
// output names as bytes (the surrogate escape undone), one per line in hex.
std::string NamesParsedByPython(const std::string& reportPath) {
    // The script sits in single quotes for the shell, so it must not contain one itself. 2>&1 puts
    // a Python traceback into the returned text, where the failed comparison shows it.
    const std::string command =
        "python3 -c 'import json, sys\n"
        "report = json.load(open(sys.argv[1], encoding=\"utf-8\"))\n"
        "for r in report[\"results\"]:\n"
        "    for key in (\"input\", \"output\"):\n"
        "        print(r[key].encode(\"utf-8\", \"surrogateescape\").hex())\n' " +
        reportPath + " 2>&1";
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) {
            out.append(buffer, n);
        }
        ::pclose(p);
    }
    return out;
}

// The loop variable must be unsigned: where char is signed, \xe9 would be passed as a negative
// int, print as ffffffe9 and be cut to "ff" by the three-byte buffer.
std::string Hex(const std::string& bytes) {
    std::string out;
    char digits[3];
    for (const unsigned char c : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", c);
        out += digits;
    }
    return out;
}

TEST(TextEscape, JsonReportParsesAndGivesEveryNameBack) {
    platform::testing::ScratchFolder dir;
    const std::string package = testing::Presentation(testing::kTypes, testing::kRels).Bytes();
    const std::vector<std::string> names = {
        "caf\xe9 \xc0\xaf\xed\xa0\x80.pptx",
        "quote\" back\\slash\nline\x1b[2J\x7f\xc2\x85\xe2\x80\xae.pptx",
        "\xf0\x9f\x93\x8a chart.pptx",
    };
    ASSERT_TRUE(platform::MakeFolder(dir / "out"));
    std::vector<std::string> args{"repair", "--json", "-o", dir / "out"};
    std::string expected;
    for (const std::string& name : names) {
        ASSERT_TRUE(platform::WriteWholeFile(dir / name, package));
        args.push_back(dir / name);
        // Input comes before output, one per line and in argument order, to match the loops in the
        // Python script.
        expected += Hex(dir / name) + "\n" + Hex(dir / "out/" + name) + "\n";
    }
    const testing::CliRun run = testing::RunCli(args, dir.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(NamesParsedByPython(dir / "stdout"), expected) << run.out;

    // The same names in the text summary: no byte that a terminal acts on.
    const testing::CliRun text =
        testing::RunCli({"repair", dir / names[1], dir / "out/x.pptx"}, dir.Path());
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("slash\\x0aline\\x1b[2J"), std::string::npos) << text.out;
    // Newline is not checked here, since the summary may have line breaks of its own; the search
    // above covers the one inside the name.
    for (const char control : {'\x1b', '\x7f'}) {
        EXPECT_EQ(text.out.find(control), std::string::npos) << text.out;
    }
    // Searches for the whole two-byte form of U+0085, because \x85 alone can also be part of a
    // harmless character.
    EXPECT_EQ(text.out.find("\xc2\x85"), std::string::npos) << text.out;
    EXPECT_EQ(text.out.find("\xe2\x80\xae"), std::string::npos) << text.out;
}

}  // namespace
}  // namespace mendora::cli
