// RunWorkspace_test.cpp -- a workspace is removed only when no live run holds its lock
#include "RunWorkspace.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/Files.h"
#include "platform/testing/ScratchFolder.h"
#include "testing/CliRun.h"
#include "testing/Gate.h"

namespace mendora::cli {
namespace {

// Points TMPDIR at a scratch folder and makes the private folder inside it.
class PrivateTempInScratch : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("TMPDIR");
        hadTmpdir_ = old != nullptr;
        saved_ = old ? old : "";
        ::setenv("TMPDIR", dir_.Path().c_str(), 1);
        temp_ = dir_ / ("mendora-" + std::to_string(::geteuid())) + "/";
        ASSERT_EQ(::mkdir(temp_.c_str(), 0700), 0);
    }
    void TearDown() override {
        hadTmpdir_ ? ::setenv("TMPDIR", saved_.c_str(), 1) : ::unsetenv("TMPDIR");
    }

    platform::testing::ScratchFolder dir_;
    std::string temp_, saved_;
    bool hadTmpdir_ = false;
};

// A child process that holds an flock on `path` until the returned pipe is
// closed; it has taken the lock when this returns.
struct LockHolder {
    pid_t pid = -1;
    int release = -1;
    ~LockHolder() {
        ::close(release);
        ::waitpid(pid, nullptr, 0);
    }
};
void HoldLock(const std::string& path, LockHolder* holder) {
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    holder->pid = ::fork();
    if (holder->pid == 0) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0600);
        const bool locked = fd >= 0 && ::flock(fd, LOCK_EX) == 0;
        ::close(ready[0]);
        ::close(release[1]);
        if (::write(ready[1], locked ? "y" : "n", 1) != 1) {
            ::_exit(1);
        }
        char byte;
        (void)!::read(release[0], &byte, 1);  // returns when the parent closes its end
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    holder->release = release[1];
    char answer = 'n';
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(answer, 'y');
}

void MakeWorkspace(const std::string& path, bool withLock) {
    ASSERT_TRUE(platform::MakeFolder(path) && platform::MakeFolder(path + "/package") &&
                platform::MakeFolder(path + "/package/ppt"));
    ASSERT_TRUE(platform::WriteWholeFile(path + "/package/ppt/slide1.xml", "<s/>"));
    if (withLock) {
        ASSERT_TRUE(platform::WriteWholeFile(path + "/run.lock", ""));
    }
}

// The workspace of a run in another PID namespace (a container sharing /tmp)
// carries a process id this namespace has never seen, or one of an unrelated
// process; only its lock tells that it is alive.
TEST_F(PrivateTempInScratch, LiveWorkspaceIsKeptWhateverItsNameAndDeadOnesGo) {
    const pid_t gone = ::fork();
    if (gone == 0) {
        ::_exit(0);
    }
    ::waitpid(gone, nullptr, 0);
    const std::string prefix = temp_ + "cli-" + std::to_string(gone) + "-";
    const std::string live = prefix + "live01", dead = prefix + "dead01",
                      unlocked = temp_ + "cli-Ab12Cd", legacyDead = prefix + "nolock",
                      legacyLive = temp_ + "cli-" + std::to_string(::getpid()) + "-nolock",
                      other = temp_ + "CORVALEN";
    MakeWorkspace(live, true);
    MakeWorkspace(dead, true);
    MakeWorkspace(unlocked, false);
    MakeWorkspace(legacyDead, false);
    MakeWorkspace(legacyLive, false);
    ASSERT_TRUE(platform::MakeFolder(other));
    LockHolder holder;
    HoldLock(live + "/run.lock", &holder);

    const std::string input = dir_ / "in.pptx";
    ASSERT_TRUE(platform::WriteWholeFile(
        input, testing::Presentation(testing::kTypes, testing::kRels).Bytes()));
    const testing::CliRun run = testing::RunCli({"repair", input, dir_ / "out.pptx"}, dir_.Path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(platform::IsRegularFile(live + "/package/ppt/slide1.xml"))
        << "a live run's workspace was taken for an abandoned one";
    EXPECT_FALSE(platform::IsFolder(dead));
    EXPECT_FALSE(platform::IsFolder(unlocked)) << "killed before it made its lock";
    EXPECT_FALSE(platform::IsFolder(legacyDead));
    EXPECT_TRUE(platform::IsRegularFile(legacyLive + "/package/ppt/slide1.xml"))
        << "an earlier version's run, still going, has no lock to show";
    EXPECT_TRUE(platform::IsFolder(other)) << "only command-line workspaces are swept";
    EXPECT_EQ(testing::FolderNames(temp_).size(), 3u) << "the run removed its own workspace";
}

// Two real processes: a sweep in a child never removes the parent's workspace,
// and the workspace is gone once the parent is done with it.
TEST_F(PrivateTempInScratch, SweepInAnotherProcessLeavesALiveWorkspace) {
    std::string package;
    {
        RunWorkspace workspace;
        std::string err;
        ASSERT_TRUE(workspace.Create(&err)) << err;
        package = workspace.Path();
        ASSERT_TRUE(platform::WriteWholeFile(package + "part.xml", "<p/>"));
        const pid_t sweeper = ::fork();
        if (sweeper == 0) {
            RemoveAbandonedWorkspaces(temp_);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(sweeper, &status, 0), sweeper);
        EXPECT_TRUE(platform::IsRegularFile(package + "part.xml"));
        RemoveAbandonedWorkspaces(temp_);  // a second descriptor conflicts in this process too
        EXPECT_TRUE(platform::IsRegularFile(package + "part.xml"));
    }
    EXPECT_TRUE(testing::FolderNames(temp_).empty());
}

// The run is held at its gate, its workspace and staging folder made, when the
// signal comes: both go, and the run ends by the signal.
TEST_F(PrivateTempInScratch, InterruptedRunRemovesItsWorkspace) {
    const std::string input = dir_ / "in.pptx";
    ASSERT_TRUE(platform::WriteWholeFile(
        input, testing::Presentation(testing::kTypes, testing::kRels).Bytes()));
    ASSERT_TRUE(platform::MakeFolder(dir_ / "out"));
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(::strsignal(signal));
        const testing::Gate gate(dir_ / ("gate" + std::to_string(signal)));
        const pid_t cli = testing::StartCli({"repair", input, dir_ / "out/o.pptx"}, dir_.Path());
        ASSERT_TRUE(gate.WaitStarted("in.pptx"));
        ASSERT_EQ(testing::FolderNames(temp_).size(), 1u) << "the run's workspace is there";
        ASSERT_EQ(testing::FolderNames(dir_ / "out").size(), 1u) << "its staging folder too";
        ASSERT_EQ(::kill(cli, signal), 0);
        EXPECT_EQ(testing::WaitCli(cli, dir_.Path()).status, 128 + signal);
        EXPECT_EQ(testing::FolderNames(temp_), std::vector<std::string>{});
        EXPECT_EQ(testing::FolderNames(dir_ / "out"), std::vector<std::string>{});
    }
}

// kill -9 of one job of a batch: the batch removes that job's workspace when
// it learns of the death, before the run ends, without waiting for a next run.
TEST_F(PrivateTempInScratch, BatchRemovesTheWorkspaceOfAJobThatDied) {
    std::vector<std::string> args{"repair", "-j", "2", "-o", dir_ / "out"};
    ASSERT_TRUE(platform::MakeFolder(dir_ / "out"));
    for (const char* name : {"a.pptx", "b.pptx"}) {
        ASSERT_TRUE(platform::WriteWholeFile(
            dir_ / name, testing::Presentation(testing::kTypes, testing::kRels).Bytes()));
        args.push_back(dir_ / name);
    }
    const testing::Gate gate(dir_ / "gate");
    const pid_t cli = testing::StartCli(args, dir_.Path());
    ASSERT_TRUE(gate.WaitStarted("a.pptx") && gate.WaitStarted("b.pptx"));
    ASSERT_EQ(testing::FolderNames(temp_).size(), 2u) << "one workspace per job";
    ASSERT_EQ(::kill(gate.Pid("b.pptx"), SIGKILL), 0);
    // a is still held: the batch goes on, and b's workspace goes now.
    ASSERT_TRUE(testing::WaitFor([&] { return testing::FolderNames(temp_).size() == 1; }))
        << "the dead job's workspace stays while the batch goes on";
    gate.Open("a.pptx");
    const testing::CliRun run = testing::WaitCli(cli, dir_.Path());
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("b.pptx: not repaired: its process was killed by signal 9"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(testing::FolderNames(temp_), std::vector<std::string>{});
}

}  // namespace
}  // namespace mendora::cli
