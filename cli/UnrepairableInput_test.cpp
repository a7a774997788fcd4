// UnrepairableInput_test.cpp -- inputs no repair can help: own line, own status, nothing written
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/testing/ScratchFolder.h"
#include "testing/CliRun.h"
#include "testing/CompoundFileBytes.h"

namespace mendora::cli {
namespace {

using mendora::testing::Entry;
using mendora::testing::MakeCompoundFile;
using testing::CliRun;
using testing::FolderNames;
using testing::kRels;
using testing::kTypes;
using testing::Presentation;
using testing::RunCli;

struct Unrepairable {
    const char* name;  // of the input file: each claims a form the repair takes
    std::string bytes;
    int status;
    const char* says;  // what the line tells the user
};

std::vector<Unrepairable> Cases() {
    const std::vector<Entry> olderWord = {{u"Root Entry", 5}, {u"WordDocument", 2}, {u"1Table", 2}};
    return {
        {"empty.pptx", "", 3, "is empty: there is nothing to repair"},
        {"locked.DOCX", MakeCompoundFile(mendora::testing::kEncrypted).bytes, 4,
         "is protected by a password, not damaged"},
        {"old.docx", MakeCompoundFile(olderWord).bytes, 5, "is an older binary Office file"},
        {"text.xlsm", "this was never a package", 6, "holds no part of a package"},
        // A local header signature and nothing after it: the salvage finds no entry.
        {"sig.potx", std::string("PK\x03\x04", 4) + std::string(26, '\0'), 6,
         "holds no part of a package"},
    };
}

// Each gets its one line and status; no output, no staging file, no
// workspace is made, and an existing output stays as it was.
TEST(UnrepairableInput, EachKindHasItsLineAndStatusAndNothingIsWritten) {
    for (const Unrepairable& c : Cases()) {
        SCOPED_TRACE(c.name);
        platform::testing::ScratchFolder dir;
        ASSERT_TRUE(platform::WriteWholeFile(dir / c.name, c.bytes));
        ASSERT_TRUE(platform::WriteWholeFile(dir / "previous.pptx", "previous result"));
        const CliRun run = RunCli({"repair", dir / c.name, dir / "new.pptx"}, dir.Path());
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(dir / c.name + ": " + c.says), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        const CliRun kept = RunCli({"repair", dir / c.name, dir / "previous.pptx"}, dir.Path());
        EXPECT_EQ(kept.status, c.status) << kept.err;
        EXPECT_EQ(platform::ReadWholeFile(dir / "previous.pptx"), "previous result");
        std::vector<std::string> names{c.name, "previous.pptx", "stderr", "stdout"};
        std::sort(names.begin(), names.end());
        EXPECT_EQ(FolderNames(dir.Path()), names);
    }
}

// A batch carries each file's status, whether its files are repaired in this
// process (-j 1) or in children (-j 3), and ends with the highest; the good
// file is still written, the others are not.
TEST(UnrepairableInput, ABatchCarriesEachStatus) {
    for (const char* parallel : {"1", "3"}) {
        SCOPED_TRACE(std::string("-j ") + parallel);
        platform::testing::ScratchFolder dir;
        ASSERT_TRUE(platform::MakeFolder(dir / "in") && platform::MakeFolder(dir / "out"));
        std::vector<std::string> args{"repair", "--json", "-j", parallel, "-o", dir / "out"};
        ASSERT_TRUE(
            platform::WriteWholeFile(dir / "in/good.pptx", Presentation(kTypes, kRels).Bytes()));
        args.push_back(dir / "in/good.pptx");
        for (const Unrepairable& c : Cases()) {
            ASSERT_TRUE(platform::WriteWholeFile(dir / "in/" + c.name, c.bytes));
            args.push_back(dir / "in/" + c.name);
        }
        const CliRun run = RunCli(args, dir.Path());
        EXPECT_EQ(run.status, 6) << run.err;
        EXPECT_EQ(FolderNames(dir / "out"), std::vector<std::string>{"good.pptx"});
        EXPECT_NE(run.out.find("\"exitStatus\": 0"), std::string::npos) << run.out;
        size_t at = run.out.find("good.pptx");
        for (const Unrepairable& c : Cases()) {
            // In input order, each with its status and its message.
            const size_t entry = run.out.find("/in/" + std::string(c.name) + "\"", at);
            ASSERT_NE(entry, std::string::npos) << run.out;
            const size_t end = run.out.find('}', entry);
            const std::string result = run.out.substr(entry, end - entry);
            EXPECT_NE(result.find("\"exitStatus\": " + std::to_string(c.status)), std::string::npos)
                << result;
            EXPECT_NE(result.find(c.says), std::string::npos) << result;
            at = end;
        }
        EXPECT_NE(run.out.find("\"exitStatus\": 6\n}"), std::string::npos) << run.out;
    }
}

}  // namespace
}  // namespace mendora::cli
