// MendoraCli_test.cpp -- mendora-cli end to end on small damaged packages
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tinyxml2.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/Files.h"
#include "platform/testing/ScratchFolder.h"
#include "plexarc/testing/ReadZip.h"
#include "plexarc/testing/ZipBytes.h"
#include "testing/CliRun.h"

namespace mendora::cli {
namespace {

using plexarc::testing::ReadZip;
using plexarc::testing::ZipBytes;
using testing::CliRun;
using testing::kRels;
using testing::kTypes;
using testing::Presentation;
using testing::RunCli;

struct Fixture {
    const char* label;
    std::string bytes;
    const char* contentTypes;  // fate expected in the JSON report
    const char* relationships;
};
void PrintTo(const Fixture& f, std::ostream* os) {
    *os << f.label;
}

std::string Truncated() {
    const std::string whole = Presentation(kTypes, kRels).Bytes();
    return whole.substr(0, whole.find("docProps/core.xml") + 20);  // core.xml's data is gone
}

class DamagedPackage : public ::testing::TestWithParam<Fixture> {
protected:
    platform::testing::ScratchFolder dir_;
};

TEST_P(DamagedPackage, IsRepairedIntoAPackageWithSoundBookkeeping) {
    const Fixture& f = GetParam();
    const std::string input = dir_ / "damaged.pptx", output = dir_ / "repaired.pptx";
    ASSERT_TRUE(platform::WriteWholeFile(input, f.bytes));
    const CliRun run = RunCli({"repair", "--json", input, output}, dir_.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(platform::ReadWholeFile(input), f.bytes) << "the input is never changed";
    tinyxml2::XMLDocument report;
    ASSERT_EQ(report.Parse(("<r>" + run.out + "</r>").c_str()),
              tinyxml2::XML_SUCCESS);  // no stray markup
    EXPECT_NE(run.out.find(std::string("\"contentTypes\": \"") + f.contentTypes + "\""),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find(std::string("\"relationships\": \"") + f.relationships + "\""),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("unknow"), std::string::npos) << "diagnostics stay out of the JSON";
    std::map<std::string, std::string> parts;
    for (const auto& e : ReadZip(output))
        parts[e.name] = e.data;
    ASSERT_TRUE(parts.count("[Content_Types].xml") && parts.count("_rels/.rels"));
    tinyxml2::XMLDocument types, rels;
    EXPECT_EQ(types.Parse(parts["[Content_Types].xml"].c_str()), tinyxml2::XML_SUCCESS);
    EXPECT_EQ(rels.Parse(parts["_rels/.rels"].c_str()), tinyxml2::XML_SUCCESS);
    EXPECT_NE(parts["_rels/.rels"].find("ppt/presentation.xml"), std::string::npos);
    EXPECT_EQ(parts["ppt/presentation.xml"], "<p:presentation/>");
    tinyxml2::XMLDocument core;
    const bool coreWhole = parts.count("docProps/core.xml") > 0 &&
                           parts["docProps/core.xml"].find('\0') == std::string::npos &&
                           core.Parse(parts["docProps/core.xml"].c_str()) == tinyxml2::XML_SUCCESS;
    EXPECT_EQ(parts["_rels/.rels"].find("docProps/core.xml") != std::string::npos, coreWhole)
        << "a relationship exactly when the part is there whole";
}

INSTANTIATE_TEST_SUITE_P(
    Table, DamagedPackage,
    ::testing::Values(
        Fixture{"sound", Presentation(kTypes, kRels).Bytes(), "kept", "kept"},
        Fixture{"no central directory", Presentation(kTypes, kRels).Bytes(ZipBytes::kNoDirectory),
                "kept", "kept"},
        Fixture{"truncated", Truncated(), "kept", "mended"},
        Fixture{"content types missing", Presentation("", kRels).Bytes(), "rebuilt", "kept"},
        Fixture{"content types broken", Presentation(kTypes.substr(0, 150), kRels).Bytes(),
                "rebuilt", "kept"},
        Fixture{"relationships missing", Presentation(kTypes, "").Bytes(), "kept", "rebuilt"},
        Fixture{"relationships broken", Presentation(kTypes, "<Relationships><Rel").Bytes(), "kept",
                "rebuilt"},
        Fixture{"relationship to a lost part", Presentation(kTypes, kRels, false, false).Bytes(),
                "kept", "mended"},
        Fixture{"streamed package", Presentation(kTypes, kRels, true).Bytes(), "kept", "kept"}));

TEST(MendoraCli, HumanSummarySaysWhatWasDone) {
    platform::testing::ScratchFolder dir;
    const CliRun run = RunCli({"repair", MENDORA_SAMPLE, dir / "fixed.pptx"}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("entries salvaged"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("_rels/.rels mended"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("written"), std::string::npos) << run.out;
}

TEST(MendoraCli, ErrorsAndExitStatus) {
    platform::testing::ScratchFolder dir;
    const std::string good = dir / "good.pptx";
    ASSERT_TRUE(platform::WriteWholeFile(good, Presentation(kTypes, kRels).Bytes()));
    ASSERT_TRUE(platform::WriteWholeFile(dir / "notes.txt", "hello"));
    ASSERT_TRUE(platform::WriteWholeFile(dir / "empty.pptx", "not a zip at all"));
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {{"repair", dir / "missing.pptx", dir / "o.pptx"}, 2, "No such file or directory"},
        {{"repair", dir / "notes.txt", dir / "o.pptx"}, 2, "unsupported file type"},
        {{"repair", dir.Path(), dir / "o.pptx"}, 2, "is a folder"},
        {{"repair", good, dir / "no/such/folder/o.pptx"}, 1, "cannot write"},
        {{"repair", good, good}, 1, "is the input"},
        {{"repair", "-o", dir.Path(), good}, 1, "is the input"},
        {{"repair", dir / "empty.pptx", dir / "o.pptx"}, 1, "no entries found"},
        {{"repair", "-o", dir / "out", good, dir / "notes.txt"}, 2, "unsupported file type"},
        {{"bogus"}, 2, "unknown command"},
    };
    ASSERT_TRUE(platform::MakeFolder(dir / "out"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        const CliRun run = RunCli(c.args, dir.Path());
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    EXPECT_EQ(platform::ReadWholeFile(good), Presentation(kTypes, kRels).Bytes());
    EXPECT_TRUE(platform::IsRegularFile(dir / "out/good.pptx"))
        << "the good file of a batch is still written";
    EXPECT_FALSE(platform::IsRegularFile(dir / "o.pptx")) << "no output for a failed repair";
}

TEST(MendoraCli, FailedRunLeavesAnExistingOutputAndNoLitter) {
    platform::testing::ScratchFolder dir;
    ASSERT_TRUE(platform::WriteWholeFile(dir / "empty.pptx", "not a zip"));
    ASSERT_TRUE(platform::WriteWholeFile(dir / "o.pptx", "previous result"));
    EXPECT_EQ(RunCli({"repair", dir / "empty.pptx", dir / "o.pptx"}, dir.Path()).status, 1);
    EXPECT_EQ(platform::ReadWholeFile(dir / "o.pptx"), "previous result");
    DIR* d = ::opendir(dir.Path().c_str());
    while (const dirent* e = ::readdir(d)) {
        EXPECT_EQ(std::string(e->d_name).find(".mendora-"), std::string::npos) << e->d_name;
    }
    ::closedir(d);
}

TEST(MendoraCli, HelpAndVersion) {
    platform::testing::ScratchFolder dir;
    const CliRun help = RunCli({"--help"}, dir.Path());
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: mendora-cli repair"), std::string::npos);
    const CliRun version = RunCli({"--version"}, dir.Path());
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("mendora-cli ", 0), 0u);
}

}  // namespace
}  // namespace mendora::cli
