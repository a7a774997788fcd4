// PlexarcSalvage_test.cpp -- the library's own tool never turns an existing file into nothing
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Files.h"
#include "platform/testing/ScratchFolder.h"
#include "plexarc/testing/ZipBytes.h"

namespace {

// Runs the salvage program as a separate process on small packages built in a scratch folder, then
// checks its exit status, its two output streams and the file it was asked to write. RunTool sends
// each stream to a file in that folder and returns the contents with the status as a ToolRun. Each
// test writes its input before calling it, since the call returns after the child has ended.
struct ToolRun {
    int status;
    std::string err;
    std::string out;
};

ToolRun RunTool(const std::string& package, const std::string& output, const std::string& scratch) {
    const std::string errPath = scratch + "/stderr", outPath = scratch + "/stdout";
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Redirection happens in the child, so the test's own streams stay untouched. Failures
        // here leave through _exit with 127, which skips the exit handlers and buffered output
        // inherited from the test process.
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (err < 0 || out < 0 || ::dup2(err, 2) < 0 || ::dup2(out, 1) < 0) {
            ::_exit(127);
        }
        ::execl(PLEXARC_SALVAGE, PLEXARC_SALVAGE, package.c_str(), output.c_str(), nullptr);
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A signal death maps above 128, so signal 9 gives 137 and cannot pass for success. An
    // unreadable stream file counts as empty text.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
            platform::ReadWholeFile(errPath).value_or(""),
            platform::ReadWholeFile(outPath).value_or("")};
}

TEST(PlexarcSalvage, InputWithoutEntriesLeavesAnExistingOutput) {
    platform::testing::ScratchFolder dir;
    ASSERT_TRUE(platform::WriteWholeFile(dir / "junk", std::string(4096, 'j')));
    ASSERT_TRUE(platform::WriteWholeFile(dir / "existing.pptx", "a file the user keeps"));
    const ToolRun run = RunTool(dir / "junk", dir / "existing.pptx", dir.Path());
    EXPECT_NE(run.status, 0);
    // A nonzero status alone would also fit a failed exec (127); the message proves the tool
    // reached its empty-list branch, which returns before packing.
    EXPECT_NE(run.err.find("no entries found"), std::string::npos) << run.err;
    // A missing file reads as an empty optional, which compares unequal, so deletion fails here as
    // well as truncation.
    EXPECT_EQ(platform::ReadWholeFile(dir / "existing.pptx"), "a file the user keeps");
}

TEST(PlexarcSalvage, PackageIsPackedAgain) {
    platform::testing::ScratchFolder dir;
    plexarc::testing::ZipBytes zip;
    zip.File("a.xml", "<a/>");
    ASSERT_TRUE(platform::WriteWholeFile(dir / "in.zip", zip.Bytes(false)));  // no directory
    const ToolRun run = RunTool(dir / "in.zip", dir / "out.zip", dir.Path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_GT(platform::ReadWholeFile(dir / "out.zip").value_or("").size(), 20u);
}

// The listing shows names as text: a name cannot move the cursor or change
// colours, and bytes that are not UTF-8 are shown, not passed on. The
// salvage's own record is no entry and is not listed.
TEST(PlexarcSalvage, ListingEscapesControlCharactersAndForeignBytes) {
    platform::testing::ScratchFolder dir;
    plexarc::testing::ZipBytes zip;
    // A hex escape takes every hex digit that follows, so the character after it must not be one;
    // here y ends it.
    zip.File("ppt/media/x\x01y.png", "1").Stored();
    zip.File("ppt/media/e\x1b[31mf.png", "2").Stored();
    zip.File("ppt/m\x81\xe9.xml", "<x/>");
    zip.File("ppt/caf\xc3\xa9\xc2\x85.xml", "<y/>");
    ASSERT_TRUE(platform::WriteWholeFile(dir / "in.zip", zip.Bytes()));
    const ToolRun run = RunTool(dir / "in.zip", dir / "out.zip", dir.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("ppt/media/x\\x01y.png"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("ppt/media/e\\x1b[31mf.png"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("ppt/m\\x81\\xe9.xml"), std::string::npos) << run.out;
    // The bytes c3 a9 are valid UTF-8 for a printable letter and are expected unchanged, while c2
    // 85 encodes the control character U+0085.
    EXPECT_NE(run.out.find("ppt/caf\xc3\xa9\\u0085.xml"), std::string::npos) << run.out;
    for (const char c : run.out) {
        // Without the cast, a signed char would make byte c3 negative (-61) and fail the
        // comparison.
        EXPECT_TRUE(c == '\n' || (unsigned char)c >= 0x20) << "a raw control character";
    }
    EXPECT_EQ(run.out.find("plexarc-salvage"), std::string::npos) << "the record is no entry";
}

}  // namespace
