// MendoraCli_test.cpp -- mendora-cli end to end on small damaged packages
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tinyxml2.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/Files.h"
#include "platform/testing/ScratchFolder.h"
#include "plexarc/testing/ReadZip.h"
#include "plexarc/testing/ZipBytes.h"

namespace mendora::cli {
namespace {

using plexarc::testing::ReadZip;
using plexarc::testing::ZipBytes;

struct CliRun {
    int status;
    std::string out, err;
};

CliRun RunCli(const std::vector<std::string>& args, const std::string& scratch) {
    std::vector<char*> argv{const_cast<char*>(MENDORA_CLI)};
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const std::string outPath = scratch + "/stdout", errPath = scratch + "/stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = 0;
    CliRun run{-1, "", ""};
    if (posix_spawn(&pid, MENDORA_CLI, &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = platform::ReadWholeFile(outPath).value_or("");
    run.err = platform::ReadWholeFile(errPath).value_or("");
    return run;
}

const std::string kTypes =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/ppt/presentation.xml" ContentType="application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml"/></Types>)";
const std::string kRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="ppt/presentation.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" Target="docProps/core.xml"/></Relationships>)";

// A small presentation-shaped package; each fixture damages it one way.
ZipBytes Presentation(const std::string& types, const std::string& rels, bool descriptors = false,
                      bool withCore = true) {
    ZipBytes zip;
    if (!types.empty())
        zip.File("[Content_Types].xml", types);
    if (!rels.empty())
        zip.File("_rels/.rels", rels);
    zip.File("ppt/presentation.xml", "<p:presentation/>");
    zip.File("ppt/slides/slide1.xml", std::string(3000, ' ') + "<p:sld/>");
    zip.File("ppt/media/image1.png", "\x89PNG\r\n\x1a\n-pixels-").Stored();
    if (withCore)
        zip.File("docProps/core.xml", "<cp:coreProperties/>");
    if (descriptors) {
        ZipBytes streamed;
        streamed.File("[Content_Types].xml", types).WithDescriptor();
        streamed.File("_rels/.rels", rels).WithDescriptor();
        streamed.File("ppt/presentation.xml", "<p:presentation/>").WithDescriptor();
        streamed.File("ppt/media/image1.png", "\x89PNG\r\n\x1a\n-pixels-")
            .Stored()
            .WithDescriptor();
        streamed.File("docProps/core.xml", "<cp:coreProperties/>").WithDescriptor();
        return streamed;
    }
    return zip;
}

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

// The run under a file size limit of `limitBytes`, with SIGXFSZ as a shell
// would leave it (ending the process unless the program says otherwise).
CliRun RunCliUnderFileSizeLimit(const std::vector<std::string>& args, const std::string& scratch,
                                rlim_t limitBytes) {
    const std::string outPath = scratch + "/stdout", errPath = scratch + "/stderr";
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    std::vector<char*> argv{const_cast<char*>(MENDORA_CLI)};
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::signal(SIGXFSZ, SIG_DFL);
        const struct rlimit limit = {limitBytes, limitBytes};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::execv(MENDORA_CLI, argv.data());
        ::_exit(127);
    }
    ::close(out);
    ::close(err);
    int status = 0;
    ::waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
            platform::ReadWholeFile(outPath).value_or(""),
            platform::ReadWholeFile(errPath).value_or("")};
}

// Salvaging into a workspace that runs out of room (here: the file size limit,
// as a full disk would) fails the run with the reason, instead of packing a
// copy whose parts were cut short and padded with zeros.
TEST(MendoraCli, WorkspaceOutOfRoomFailsWithTheReasonAndKeepsTheOutput) {
    platform::testing::ScratchFolder dir;
    std::string noise(300000, '\0');
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = char(i * 2654435761u >> 13);
    ZipBytes zip = Presentation(kTypes, kRels);
    zip.File("ppt/media/image2.png", noise).Stored();
    ASSERT_TRUE(platform::WriteWholeFile(dir / "big.pptx", zip.Bytes()));
    ASSERT_TRUE(platform::WriteWholeFile(dir / "o.pptx", "previous result"));
    const CliRun run = RunCliUnderFileSizeLimit({"repair", dir / "big.pptx", dir / "o.pptx"},
                                                dir.Path(), 64 * 1024);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("cannot salvage into"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("File too large"), std::string::npos) << run.err;
    EXPECT_EQ(platform::ReadWholeFile(dir / "o.pptx"), "previous result");
    DIR* d = ::opendir(dir.Path().c_str());
    while (const dirent* e = ::readdir(d)) {
        EXPECT_EQ(std::string(e->d_name).find(".mendora-"), std::string::npos) << e->d_name;
    }
    ::closedir(d);
}

// A run killed mid-way leaves its workspace; the next run removes it, and
// leaves alone the workspace of a run that is still going.
TEST(MendoraCli, WorkspacesOfKilledRunsAreRemoved) {
    platform::testing::ScratchFolder dir;
    const char* old = std::getenv("TMPDIR");
    const std::string saved = old ? old : "";
    ::setenv("TMPDIR", dir.Path().c_str(), 1);
    const std::string temp = dir / ("mendora-" + std::to_string(::geteuid()));
    ASSERT_EQ(::mkdir(temp.c_str(), 0700), 0);
    const pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const std::string dead = temp + "/cli-" + std::to_string(gone) + "-abcdef";
    const std::string alive = temp + "/cli-" + std::to_string(::getpid()) + "-abcdef";
    for (const std::string& w : {dead, alive}) {
        ASSERT_TRUE(platform::MakeFolder(w) && platform::MakeFolder(w + "/ppt"));
        ASSERT_TRUE(platform::WriteWholeFile(w + "/ppt/slide.xml", "<s/>"));
    }
    const CliRun run = RunCli({"repair", MENDORA_SAMPLE, dir / "out.pptx"}, dir.Path());
    old ? ::setenv("TMPDIR", saved.c_str(), 1) : ::unsetenv("TMPDIR");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(platform::IsFolder(dead));
    EXPECT_TRUE(platform::IsRegularFile(alive + "/ppt/slide.xml"));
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
