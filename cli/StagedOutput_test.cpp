// StagedOutput_test.cpp -- interrupted runs leave nothing beside the output; killed runs' leftovers
// are swept
#include "StagedOutput.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "Interrupts.h"
#include "platform/Files.h"
#include "platform/testing/ScopedEnv.h"
#include "platform/testing/ScratchFolder.h"
#include "testing/CliRun.h"

namespace mendora::cli {
namespace {

using testing::FolderNames;

// About 24 MiB of markup that deflates slowly, so packing takes a while.
std::string LargePackage() {
    plexarc::testing::ZipBytes zip;
    zip.File("[Content_Types].xml", testing::kTypes);
    zip.File("_rels/.rels", testing::kRels);
    zip.File("ppt/presentation.xml", "<p:presentation/>");
    uint32_t seed = 1;
    for (int slide = 1; slide <= 24; ++slide) {
        std::string text(1 << 20, ' ');
        for (char& c : text) {
            seed = seed * 1103515245u + 12345u;
            c = char('a' + (seed >> 16) % 26);
        }
        // Well-formed, so the repair keeps every slide and the packer has them to deflate.
        zip.File("ppt/slides/slide" + std::to_string(slide) + ".xml", "<sld>" + text + "</sld>")
            .Stored();
    }
    return zip.Bytes();
}

// True once a file with data stands in `folder` or one level below: the
// packer is writing.
bool PackerIsWriting(const std::string& folder) {
    for (const std::string& name : FolderNames(folder)) {
        struct stat st {};
        const std::string path = folder + "/" + name;
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
            return true;
        }
        if (S_ISDIR(st.st_mode) && PackerIsWriting(path)) {
            return true;
        }
    }
    return false;
}

// SIGINT and SIGTERM while packing leave nothing beside the output, the
// packer's own temporary file included, and nothing of the full workspace;
// what SIGKILL leaves is swept by the next run that writes into that folder.
TEST(StagedOutput, InterruptedPackingLeavesNothingBehind) {
    platform::testing::ScratchFolder dir;
    const platform::testing::ScopedEnv tmpdir("TMPDIR", dir / "tmp");
    const std::string privateTemp = dir / "tmp/mendora-" + std::to_string(::geteuid());
    ASSERT_TRUE(platform::MakeFolder(dir / "tmp"));
    const std::string input = dir / "large.pptx", out = dir / "out";
    ASSERT_TRUE(platform::WriteWholeFile(input, LargePackage()));
    ASSERT_TRUE(platform::WriteWholeFile(
        dir / "small.pptx", testing::Presentation(testing::kTypes, testing::kRels).Bytes()));
    ASSERT_TRUE(platform::MakeFolder(out));
    for (const int signal : {SIGINT, SIGTERM, SIGKILL}) {
        SCOPED_TRACE(::strsignal(signal));
        const pid_t pid = testing::StartCli({"repair", input, out + "/repaired.pptx"}, dir.Path());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!PackerIsWriting(out) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        ASSERT_EQ(::waitpid(pid, nullptr, WNOHANG), 0) << "the run ended before it was interrupted";
        ::kill(pid, signal);
        EXPECT_EQ(testing::WaitCli(pid, dir.Path()).status, 128 + signal);
        if (signal == SIGKILL) {
            EXPECT_FALSE(FolderNames(out).empty())
                << "nothing left to sweep: the test proves nothing";
            const testing::CliRun next =
                testing::RunCli({"repair", dir / "small.pptx", out + "/small.pptx"}, dir.Path());
            EXPECT_EQ(next.status, 0) << next.err;
            EXPECT_EQ(FolderNames(out), std::vector<std::string>{"small.pptx"});
        } else {
            EXPECT_TRUE(FolderNames(out).empty());
        }
        EXPECT_EQ(FolderNames(privateTemp), std::vector<std::string>{});
    }
}

// A child process holding an flock on a folder until killed.
pid_t HoldFolderLock(const std::string& folder) {
    int ready[2];
    if (::pipe(ready) != 0) {
        return -1;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        const char answer = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
        (void)!::write(ready[1], &answer, 1);
        ::pause();
        ::_exit(0);
    }
    char answer = 'n';
    (void)!::read(ready[0], &answer, 1);
    ::close(ready[0]);
    ::close(ready[1]);
    return answer == 'y' ? pid : -1;
}

// Only folders that this program made and no live run holds are swept: every
// look-alike a user (or a live run) has is left as it was.
TEST(StagedOutput, SweepTakesOnlyWhatAKilledRunLeft) {
    platform::testing::ScratchFolder dir;
    const std::string out = dir / "out";
    ASSERT_TRUE(platform::MakeFolder(out) && platform::MakeFolder(dir / "victim"));
    struct Leftover {
        const char* name;
        mode_t mode;
        std::vector<const char*> files;
        bool swept;
    };
    const Leftover leftovers[] = {
        {".mendora-partial-Ab12Cd", 0700, {"package", "package.xY9z0Q"}, true},
        {".mendora-partial-Empty1", 0700, {}, true},
        {".mendora-partial-Live01", 0700, {"package"}, false},    // a live run holds it
        {".mendora-partial-User01", 0700, {"notes.txt"}, false},  // not the packer's names
        {".mendora-partial-User02", 0700, {"package.tmp"}, false},
        {".mendora-partial-Mode01", 0755, {"package"}, false},  // not made by mkdtemp
        {".mendora-partial-toolong", 0700, {"package"}, false},
        {".mendora-partial-", 0700, {"package"}, false},
        {"mendora-partial-Ab12Cd", 0700, {"package"}, false},
    };
    for (const Leftover& l : leftovers) {
        const std::string folder = out + "/" + l.name;
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        ASSERT_EQ(::chmod(folder.c_str(), l.mode), 0);
        for (const char* file : l.files) {
            ASSERT_TRUE(platform::WriteWholeFile(folder + "/" + file, "data"));
        }
    }
    ASSERT_TRUE(platform::WriteWholeFile(out + "/.mendora-partial-File01", "a user's file"));
    ASSERT_TRUE(platform::WriteWholeFile(dir / "victim/package", "data"));
    ASSERT_EQ(::symlink("../victim", (out + "/.mendora-partial-Link01").c_str()), 0);
    const pid_t holder = HoldFolderLock(out + "/.mendora-partial-Live01");
    ASSERT_GT(holder, 0);

    SweepStagedLeftovers(out);
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    for (const Leftover& l : leftovers) {
        EXPECT_EQ(platform::IsFolder(out + "/" + l.name), !l.swept) << l.name;
        for (const char* file : l.files) {
            EXPECT_EQ(platform::IsRegularFile(out + "/" + l.name + "/" + file), !l.swept)
                << l.name << "/" << file;
        }
    }
    EXPECT_TRUE(platform::IsRegularFile(out + "/.mendora-partial-File01"));
    EXPECT_TRUE(platform::IsRegularFile(dir / "victim/package"));
}

// The interrupt handler removes names it has never seen (the packer picks its
// own), through the folder's descriptor, and the signal still ends the process.
TEST(StagedOutput, InterruptRemovesTheStagingFolderWithThePackersFile) {
    platform::testing::ScratchFolder dir;
    const pid_t child = ::fork();
    if (child == 0) {
        InstallInterruptHandlers();
        StagedOutput staged;
        std::string err;
        if (!staged.Create(dir / std::string(250, 'n') + ".pptx", &err) ||
            !platform::WriteWholeFile(staged.PackagePath(), "partial") ||
            !platform::WriteWholeFile(staged.PackagePath() + ".Qw3Er5", "partial")) {
            ::_exit(3);
        }
        ::raise(SIGTERM);
        ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_TRUE(FolderNames(dir.Path()).empty());
}

TEST(StagedOutput, CommitReplacesTheTargetAndLeavesNoStagingFolder) {
    platform::testing::ScratchFolder dir;
    ASSERT_TRUE(platform::WriteWholeFile(dir / "out.pptx", "previous"));
    {
        StagedOutput staged;
        std::string err;
        ASSERT_TRUE(staged.Create(dir / "out.pptx", &err)) << err;
        ASSERT_TRUE(platform::WriteWholeFile(staged.PackagePath(), "new"));
        EXPECT_EQ(platform::ReadWholeFile(dir / "out.pptx"), "previous")
            << "replaced only on commit";
        ASSERT_TRUE(staged.Commit(&err)) << err;
    }
    EXPECT_EQ(platform::ReadWholeFile(dir / "out.pptx"), "new");
    EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"out.pptx"});
    StagedOutput missing;
    std::string err;
    EXPECT_FALSE(missing.Create(dir / "no/such/out.pptx", &err));
    EXPECT_NE(err.find("cannot write " + dir / "no/such/out.pptx" + ": No such file or directory"),
              std::string::npos)
        << err;
}

}  // namespace
}  // namespace mendora::cli
