// CliOptions_test.cpp -- the command line is read as documented, and refused otherwise
#include "CliOptions.h"

#include <gtest/gtest.h>

namespace mendora::cli {
namespace {

using Args = std::vector<std::string>;

// Without -o the two names after the options are the input and the output of a single job. The
// ASSERT lines end the test before an empty optional is dereferenced or a missing job is indexed.
TEST(CliOptions, SingleRepairNamesInputAndOutput) {
    std::string err;
    const auto o = ParseCommandLine({"repair", "--json", "in.pptx", "out.pptx"}, &err);
    ASSERT_TRUE(o) << err;
    EXPECT_EQ(o->action, CliOptions::Action::kRepair);
    EXPECT_TRUE(o->json);
    ASSERT_EQ(o->jobs.size(), 1u);
    EXPECT_EQ(o->jobs[0].input, "in.pptx");
    EXPECT_EQ(o->jobs[0].output, "out.pptx");
}

TEST(CliOptions, BatchRepairWritesIntoTheFolderUnderEachName) {
    std::string err;
    // With -o each input keeps only its file name under the folder, so a/one.pptx becomes
    // fixed/one.pptx. An option may still follow the inputs, as -q does, and after -- a leading
    // dash no longer marks an option, so -odd.xlsx is an input and not -o with a value.
    const auto o = ParseCommandLine(
        {"repair", "-o", "fixed", "a/one.pptx", "two.docx", "-q", "--", "-odd.xlsx"}, &err);
    ASSERT_TRUE(o) << err;
    EXPECT_TRUE(o->quiet);
    ASSERT_EQ(o->jobs.size(), 3u);
    EXPECT_EQ(o->jobs[0].output, "fixed/one.pptx");
    EXPECT_EQ(o->jobs[1].output, "fixed/two.docx");
    EXPECT_EQ(o->jobs[2].input, "-odd.xlsx");
}

TEST(CliOptions, JobCountInEveryForm) {
    struct Case {
        Args flag;
        unsigned parallel;
    };
    // The empty flag stands for no count given, which must stay 0. The others cover the short and
    // long option, each with its value apart and attached.
    const Case cases[] = {
        {{}, 0}, {{"-j", "3"}, 3}, {{"-j7"}, 7}, {{"--jobs", "1"}, 1}, {{"--jobs=12"}, 12},
    };
    for (const Case& c : cases) {
        // The flag goes between the folder and the input. With -j 3 the line reads repair -o fixed
        // -j 3 a.pptx, and a parser that left the 3 behind would make two jobs of it.
        Args args{"repair", "-o", "fixed"};
        args.insert(args.end(), c.flag.begin(), c.flag.end());
        args.push_back("a.pptx");
        std::string err;
        const auto o = ParseCommandLine(args, &err);
        ASSERT_TRUE(o) << err;
        EXPECT_EQ(o->parallel, c.parallel);
        ASSERT_EQ(o->jobs.size(), 1u) << "the count is not taken for an input";
    }
}

TEST(CliOptions, HelpAndVersion) {
    std::string err;
    EXPECT_EQ(ParseCommandLine({"--help"}, &err)->action, CliOptions::Action::kHelp);
    // Help asked for after the command needs no files, so the checks for a missing input or output
    // must not come first.
    EXPECT_EQ(ParseCommandLine({"repair", "--help"}, &err)->action, CliOptions::Action::kHelp);
    EXPECT_EQ(ParseCommandLine({"--version"}, &err)->action, CliOptions::Action::kVersion);
}

// The message is a fragment that the error must contain, so the rest of the wording can change
// without touching the table.
struct BadCase {
    Args args;
    std::string message;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of BadCase.
// A failing row then shows its arguments instead of raw bytes.
void PrintTo(const BadCase& c, std::ostream* os) {
    for (const auto& a : c.args)
        *os << a << ' ';
}

class BadCommandLine : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadCommandLine, IsRefusedWithAReason) {
    std::string err;
    EXPECT_FALSE(ParseCommandLine(GetParam().args, &err));
    EXPECT_NE(err.find(GetParam().message), std::string::npos) << err;
}

// The job count rows expect the whole rejected value to be quoted: -j2x is refused as '2x' and not
// read as 2, and -2 after -j is taken as its value, not as another option. 99999999999 does not
// fit a 32-bit unsigned, whose largest value is 4294967295, so it must be refused by range and not
// wrapped.
INSTANTIATE_TEST_SUITE_P(
    Table, BadCommandLine,
    ::testing::Values(BadCase{{}, "missing command"}, BadCase{{"fix", "a", "b"}, "unknown command"},
                      BadCase{{"repair", "a.pptx"}, "need an input and an output"},
                      BadCase{{"repair", "a", "b", "c"}, "too many files"},
                      BadCase{{"repair", "-o"}, "needs a folder"},
                      BadCase{{"repair", "-o", "dir"}, "no input file"},
                      BadCase{{"repair", "--frobnicate", "a", "b"}, "unknown option"},
                      BadCase{{"repair", "-o", "d", "-j"}, "needs a number of jobs"},
                      BadCase{{"repair", "-o", "d", "-j", "0", "a.pptx"}, "not '0'"},
                      BadCase{{"repair", "-o", "d", "-j", "junk", "a.pptx"}, "not 'junk'"},
                      BadCase{{"repair", "-o", "d", "-j", "-2", "a.pptx"}, "not '-2'"},
                      BadCase{{"repair", "-o", "d", "-j2x", "a.pptx"}, "not '2x'"},
                      BadCase{{"repair", "-o", "d", "--jobs=", "a.pptx"}, "not ''"},
                      BadCase{{"repair", "-o", "d", "-j", "99999999999", "a.pptx"},
                              "from 1 to 999999"}));

}  // namespace
}  // namespace mendora::cli
