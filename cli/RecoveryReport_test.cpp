// RecoveryReport_test.cpp -- mendora-cli tells what became of every part: one line, --report,
// --json
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mendora/repair/testing/DamagedDeck.h"
#include "platform/Files.h"
#include "platform/testing/ScratchFolder.h"
#include "testing/CliRun.h"

namespace mendora::cli {
namespace {

using testing::CliRun;
using testing::RunCli;

// Runs the command line on one damaged deck and checks how its recovery report is printed at three
// levels of detail: the summary line, the --report list and the --json output. The fixture writes
// the deck into a scratch folder before each test, and Run puts a test's options between the
// command and the output folder. The JSON test builds its own command instead, since it needs two
// inputs and compares two runs.
class RecoveryOutput : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform::WriteWholeFile(input_, mendora::testing::OneOfEachFate()));
    }
    CliRun Run(std::vector<std::string> options) {
        std::vector<std::string> args{"repair"};
        args.insert(args.end(), options.begin(), options.end());
        args.insert(args.end(), {"-o", dir_ / "out", input_});
        platform::MakeFolder(dir_ / "out");
        return RunCli(args, dir_.Path());
    }

    platform::testing::ScratchFolder dir_;
    // Built from dir_, so it must stay declared after it: members are initialized in declaration
    // order.
    const std::string input_ = dir_ / "deck.pptx";
};

TEST_F(RecoveryOutput, SummaryLineCountsEachFate) {
    const CliRun run = Run({});
    ASSERT_EQ(run.status, 0) << run.err;
    // The seven fates add up to the total: 4 + 1 + 1 + 1 + 1 + 1 + 1 = 10. The 2 parts with
    // references removed are not extra; they are already among the 4 whole ones.
    EXPECT_NE(
        run.out.find(
            ": 10 parts: 4 whole, 1 cut, 1 damaged, 1 closed, 1 left out, 1 missing, 1 rebuilt; "
            "references removed from 2; "),
        std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("ppt/slides/slide1.xml"), std::string::npos)
        << "no part list by default";
}

TEST_F(RecoveryOutput, ReportListsEveryPartWithWhatWasKept) {
    const CliRun run = Run({"--report"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The newlines at both ends make each entry match a full line, so slide1.xml fails if a note
    // about removed references follows it. Each line is searched for from the start of the output,
    // so their order is not checked.
    for (const char* line : {
             "\n  rebuilt   [Content_Types].xml\n",
             "\n  whole     _rels/.rels\n",
             "\n  whole     ppt/_rels/presentation.xml.rels; references to lost parts removed\n",
             "\n  damaged   ppt/media/image1.png: data failed its check\n",
             "\n  cut       ppt/media/image2.bin: 3000 of 4000 bytes kept\n",
             "\n  whole     ppt/presentation.xml; references to lost parts removed\n",
             "\n  whole     ppt/slides/slide1.xml\n",
             "\n  left out  ppt/slides/slide2.xml: 0 of 84 bytes decoded; no root element "
             "(Document is empty)\n",
             "\n  closed    ppt/slides/slide3.xml\n",
             "\n  missing   ppt/slides/slide4.xml\n",
         }) {
        EXPECT_NE(run.out.find(line), std::string::npos) << line << "\nin:\n" << run.out;
    }
}

// The report as the program prints it, without the times (which differ from
// run to run) and with the output folder `folder` called "out".
std::string Comparable(std::string json, const std::string& folder) {
    // Cuts up to, but not including, the next closing brace: {"ok": true, "seconds": 0.12} becomes
    // {"ok": true}. A field printed after the seconds in the same object would be cut too and
    // escape the comparison.
    for (size_t at = json.find(", \"seconds\": "); at != std::string::npos;
         at = json.find(", \"seconds\": ", at)) {
        json.erase(at, json.find('}', at) - at);
    }
    for (size_t at = json.find(folder); at != std::string::npos; at = json.find(folder, at)) {
        json.replace(at, folder.size(), "out");
    }
    return json;
}

// In a batch each file is repaired in a process of its own and its report
// crosses back in a record: it must come out as the one-by-one run prints it.
TEST_F(RecoveryOutput, JsonCarriesTheSameReportFromEveryProcess) {
    ASSERT_TRUE(platform::WriteWholeFile(dir_ / "copy.pptx", mendora::testing::OneOfEachFate()));
    std::vector<std::string> reports;
    // Each run writes to a folder of its own, out-j1 or out-j2, so the second does not meet the
    // first one's files. Comparable then gives both folders the same name.
    for (const std::string jobs : {"-j1", "-j2"}) {
        SCOPED_TRACE(jobs);
        const std::string folder = dir_ / ("out" + jobs);
        platform::MakeFolder(folder);
        const CliRun run = RunCli(
            {"repair", "--json", jobs, "-o", folder, input_, dir_ / "copy.pptx"}, dir_.Path());
        ASSERT_EQ(run.status, 0) << run.err;
        for (const char* field : {
                 "{\"name\": \"ppt/media/image2.bin\", \"fate\": \"cut\", \"kept\": 3000, "
                 "\"declared\": 4000, \"referencesRemoved\": false}",
                 "{\"name\": \"ppt/slides/slide2.xml\", \"fate\": \"left out\", \"kept\": 0, "
                 "\"declared\": 84, \"referencesRemoved\": false, \"reason\": \"no root element "
                 "(Document is empty)\"}",
                 "\"totals\": {\"parts\": 10, \"whole\": 4, \"cut\": 1, \"damaged\": 1, "
                 "\"closed\": 1, \"leftOut\": 1, \"missing\": 1, \"rebuilt\": 1, "
                 "\"repaired\": 0, \"unverified\": 0, \"referencesRemoved\": 2}",
             }) {
            EXPECT_NE(run.out.find(field), std::string::npos) << field << "\nin:\n" << run.out;
        }
        reports.push_back(Comparable(run.out, folder));
    }
    // The searches above are satisfied by either file's entry; this comparison also covers the
    // other file, the remaining fields and the order of the results.
    EXPECT_EQ(reports[0], reports[1]);
}

}  // namespace
}  // namespace mendora::cli
