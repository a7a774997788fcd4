// ReportNames_test.cpp -- any file name gives a JSON report that parses and a harmless summary
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/Files.h"
#include "platform/testing/ScratchFolder.h"
#include "testing/CliRun.h"

namespace mendora::cli {
namespace {

// Runs python3's strict JSON parser on the report and gives back the input and
// output names as bytes (the surrogate escape undone), one per line in hex.
std::string NamesParsedByPython(const std::string& reportPath) {
    const std::string command =
        "python3 -c 'import json, sys\n"
        "report = json.load(open(sys.argv[1], encoding=\"utf-8\"))\n"
        "for r in report[\"results\"]:\n"
        "    for key in (\"input\", \"output\"):\n"
        "        print(r[key].encode(\"utf-8\", \"surrogateescape\").hex())\n' " +
        reportPath;
    return testing::CommandOutput(command);
}

std::string Hex(const std::string& bytes) {
    std::string out;
    char digits[3];
    for (const unsigned char c : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", c);
        out += digits;
    }
    return out;
}

TEST(ReportNames, JsonReportParsesAndGivesEveryNameBack) {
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
    for (const char control : {'\x1b', '\x7f'}) {
        EXPECT_EQ(text.out.find(control), std::string::npos) << text.out;
    }
    EXPECT_EQ(text.out.find("\xc2\x85"), std::string::npos) << text.out;
    EXPECT_EQ(text.out.find("\xe2\x80\xae"), std::string::npos) << text.out;
}

}  // namespace
}  // namespace mendora::cli
