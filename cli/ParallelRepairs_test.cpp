// ParallelRepairs_test.cpp -- batches repaired several at once: order, overlap, deaths, interrupts
#include "ParallelRepairs.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>

#include "platform/Files.h"
#include "platform/Processors.h"
#include "platform/testing/ScopedEnv.h"
#include "platform/testing/ScratchFolder.h"
#include "testing/CliRun.h"
#include "testing/Gate.h"

namespace mendora::cli {
namespace {

using testing::CliRun;
using testing::Gate;
using testing::HasEnded;
using testing::WaitFor;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

class ParallelBatch : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform::MakeFolder(dir_ / "out"));
        for (const char* name : {"a.pptx", "b.pptx", "c.pptx"}) {
            ASSERT_TRUE(platform::WriteWholeFile(dir_ / name, package_));
        }
    }
    std::vector<std::string> Args(const std::string& jobs) const {
        return {"repair",        "-j",           jobs, "-o", dir_ / "out", dir_ / "a.pptx",
                dir_ / "b.pptx", dir_ / "c.pptx"};
    }

    platform::testing::ScratchFolder dir_;
    const std::string package_ = testing::Presentation(testing::kTypes, testing::kRels).Bytes();
};

// a and b run at once, each in a process of its own, and c waits for a free
// place; c and b end first, yet nothing is printed before a's line.
TEST_F(ParallelBatch, RunsNAtOnceAndReportsInInputOrder) {
    const Gate gate(dir_ / "gate");
    const pid_t cli = testing::StartCli(Args("2"), dir_.Path());
    ASSERT_TRUE(gate.WaitStarted("a.pptx") && gate.WaitStarted("b.pptx"));
    gate.Open("c.pptx");
    const int64_t bLetGo = gate.Open("b.pptx");
    ASSERT_TRUE(gate.WaitStarted("c.pptx"));
    // While a and b were held, c had no place: it was started after b ended.
    EXPECT_GT(gate.StartTime("c.pptx"), bLetGo) << "more than two jobs at once";
    const pid_t c = gate.Pid("c.pptx");
    ASSERT_TRUE(WaitFor([&] { return HasEnded(c); }));
    EXPECT_TRUE(platform::IsRegularFile(dir_ / "out/c.pptx"));
    EXPECT_EQ(platform::ReadWholeFile(dir_ / "stdout"), "") << "b and c are printed after a";
    gate.Open("a.pptx");
    const CliRun run = testing::WaitCli(cli, dir_.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 3u) << run.out;
    for (size_t i = 0; i < 3; ++i) {
        const std::string name = std::string(1, char('a' + i)) + ".pptx";
        EXPECT_EQ(lines[i].rfind(dir_ / name + " -> " + dir_ / "out/" + name + ": ", 0), 0u)
            << lines[i];
    }
    const pid_t a = gate.Pid("a.pptx"), b = gate.Pid("b.pptx");
    EXPECT_TRUE(a != b && a != c && b != c && a != cli && b != cli && c != cli)
        << "each job in a process of its own";
}

TEST_F(ParallelBatch, KilledJobGetsItsFailureLineAndTheOthersGoOn) {
    const Gate gate(dir_ / "gate");
    const pid_t cli = testing::StartCli(Args("3"), dir_.Path());
    for (const char* name : {"a.pptx", "b.pptx", "c.pptx"}) {
        ASSERT_TRUE(gate.WaitStarted(name)) << name;
    }
    ASSERT_EQ(::kill(gate.Pid("b.pptx"), SIGKILL), 0);
    gate.Open("a.pptx");
    gate.Open("c.pptx");
    const CliRun run = testing::WaitCli(cli, dir_.Path());
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find(dir_ / "b.pptx" + ": not repaired: its process was killed by signal 9"),
              std::string::npos)
        << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 2u) << run.out;
    EXPECT_EQ(lines[0].rfind(dir_ / "a.pptx -> ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind(dir_ / "c.pptx -> ", 0), 0u) << lines[1];
    EXPECT_EQ(testing::FolderNames(dir_ / "out").size(), 3u)
        << "a, c, and the staging folder SIGKILL left for the next run's sweep";
    EXPECT_FALSE(platform::IsRegularFile(dir_ / "out/b.pptx"));
}

// The signal is sent to mendora-cli alone: it passes it on, waits for its
// jobs, which remove their staging folders, and ends by the same signal.
TEST(ParallelBatchInterrupt, ReachesEveryJobAndLeavesNothing) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        platform::testing::ScratchFolder dir;
        const platform::testing::ScopedEnv tmpdir("TMPDIR", dir.Path());
        const std::string privateTemp = dir / ("mendora-" + std::to_string(::geteuid()));
        ASSERT_TRUE(platform::MakeFolder(dir / "out"));
        std::vector<std::string> args{"repair", "-j", "2", "-o", dir / "out"};
        for (const char* name : {"a.pptx", "b.pptx", "c.pptx"}) {
            ASSERT_TRUE(platform::WriteWholeFile(
                dir / name, testing::Presentation(testing::kTypes, testing::kRels).Bytes()));
            args.push_back(dir / name);
        }
        const Gate gate(dir / "gate");
        const pid_t cli = testing::StartCli(args, dir.Path());
        ASSERT_TRUE(gate.WaitStarted("a.pptx") && gate.WaitStarted("b.pptx"));
        EXPECT_EQ(testing::FolderNames(dir / "out").size(), 2u) << "both staging folders exist";
        EXPECT_EQ(testing::FolderNames(privateTemp).size(), 2u) << "both workspaces exist";
        ASSERT_EQ(::kill(cli, signal), 0);
        const CliRun run = testing::WaitCli(cli, dir.Path());
        EXPECT_EQ(run.status, 128 + signal) << run.err;
        for (const char* name : {"a.pptx", "b.pptx"}) {
            EXPECT_TRUE(::kill(gate.Pid(name), 0) != 0 && errno == ESRCH)
                << name << "'s process outlived the run";
        }
        EXPECT_FALSE(gate.Started("c.pptx")) << "no job starts after the interrupt";
        EXPECT_EQ(testing::FolderNames(dir / "out"), std::vector<std::string>{});
        EXPECT_EQ(testing::FolderNames(privateTemp), std::vector<std::string>{});
    }
}

// Restricts this process, and the runs it starts, to the first `count`
// processors it may use; restores the set when destroyed.
class ProcessorsAllowed {
public:
    explicit ProcessorsAllowed(int count) {
        ::sched_getaffinity(0, sizeof saved_, &saved_);
        cpu_set_t fewer;
        CPU_ZERO(&fewer);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu) {
            if (CPU_ISSET(cpu, &saved_)) {
                CPU_SET(cpu, &fewer);
                ++taken;
            }
        }
        ::sched_setaffinity(0, sizeof fewer, &fewer);
    }
    ~ProcessorsAllowed() { ::sched_setaffinity(0, sizeof saved_, &saved_); }
    ProcessorsAllowed(const ProcessorsAllowed&) = delete;
    ProcessorsAllowed& operator=(const ProcessorsAllowed&) = delete;

private:
    cpu_set_t saved_;
};

// Without -j the batch runs one job per processor the run may use: on one,
// the files go one by one in mendora-cli's own process; on two, two at once,
// each in a child.
TEST_F(ParallelBatch, DefaultJobCountIsTheProcessorsAllowed) {
    for (const int processors : {1, 2}) {
        SCOPED_TRACE(processors);
        if (processors > int(platform::UsableProcessors())) {
            continue;  // a one-processor machine checks the first case only
        }
        const Gate gate(dir_ / ("gate" + std::to_string(processors)));
        platform::MakeFolder(dir_ / ("out" + std::to_string(processors)));
        pid_t cli;
        {
            const ProcessorsAllowed allowed(processors);
            cli = testing::StartCli({"repair", "-o", dir_ / ("out" + std::to_string(processors)),
                                     dir_ / "a.pptx", dir_ / "b.pptx"},
                                    dir_.Path());
        }
        ASSERT_TRUE(gate.WaitStarted("a.pptx"));
        if (processors == 1) {
            EXPECT_EQ(gate.Pid("a.pptx"), cli) << "one by one runs in mendora-cli itself";
            const int64_t aLetGo = gate.Open("a.pptx");
            ASSERT_TRUE(gate.WaitStarted("b.pptx"));
            EXPECT_GT(gate.StartTime("b.pptx"), aLetGo) << "two jobs at once on one processor";
            EXPECT_EQ(gate.Pid("b.pptx"), cli);
        } else {
            ASSERT_TRUE(gate.WaitStarted("b.pptx"));
            EXPECT_NE(gate.Pid("a.pptx"), cli);
            EXPECT_NE(gate.Pid("b.pptx"), cli);
            EXPECT_LT(gate.StartTime("b.pptx"), gate.Open("a.pptx")) << "both at once";
        }
        gate.Open("a.pptx");
        gate.Open("b.pptx");
        EXPECT_EQ(testing::WaitCli(cli, dir_.Path()).status, 0);
    }
}

// Each job is a process with a workspace and threads of its own: -j far above
// the processors would start them all at once. Above four per processor the
// count is clamped, with a note; below, or when the batch is smaller anyway,
// nothing is said.
TEST(JobsAtOnce, AboveFourPerProcessorIsClampedWithANote) {
    const size_t limit = kJobsPerProcessor * platform::UsableProcessors();
    const struct {
        unsigned requested;
        size_t jobs, width;
        bool note;
    } cases[] = {
        {0, 1000, platform::UsableProcessors(), false},
        {1, 1000, 1, false},
        {unsigned(limit), 1000, limit, false},
        {unsigned(limit) + 1, 1000, limit, true},
        {999999, 1000, limit, true},
        {999999, 2, 2, false},
        {0, 1, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.requested) + " for " + std::to_string(c.jobs));
        std::string note;
        EXPECT_EQ(JobsAtOnce(c.requested, c.jobs, &note), c.width);
        EXPECT_EQ(!note.empty(), c.note) << note;
    }
}

TEST(ParallelBatchLimit, ManyJobsPerProcessorAreClampedToFour) {
    platform::testing::ScratchFolder dir;
    ASSERT_TRUE(platform::MakeFolder(dir / "out"));
    std::vector<std::string> args{"repair", "-j", "50", "-o", dir / "out"};
    const std::string package = testing::Presentation(testing::kTypes, testing::kRels).Bytes();
    for (const char* name : {"a.pptx", "b.pptx", "c.pptx", "d.pptx", "e.pptx"}) {
        ASSERT_TRUE(platform::WriteWholeFile(dir / name, package));
        args.push_back(dir / name);
    }
    const Gate gate(dir / "gate");
    pid_t cli;
    {
        const ProcessorsAllowed allowed(1);
        cli = testing::StartCli(args, dir.Path());
    }
    for (const char* name : {"a.pptx", "b.pptx", "c.pptx", "d.pptx"}) {
        ASSERT_TRUE(gate.WaitStarted(name)) << name;
    }
    const int64_t aLetGo = gate.Open("a.pptx");
    ASSERT_TRUE(gate.WaitStarted("e.pptx"));
    EXPECT_GT(gate.StartTime("e.pptx"), aLetGo) << "more than four jobs at once on one processor";
    for (const char* name : {"b.pptx", "c.pptx", "d.pptx", "e.pptx"}) {
        gate.Open(name);
    }
    const CliRun run = testing::WaitCli(cli, dir.Path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("-j 50"), std::string::npos) << run.err;
    EXPECT_EQ(Lines(run.out).size(), 5u) << run.out;
}

TEST_F(ParallelBatch, CollisionsAreRefusedBeforeAnyJobStarts) {
    const Gate gate(dir_ / "gate");
    ASSERT_TRUE(platform::MakeFolder(dir_ / "x"));
    ASSERT_TRUE(platform::WriteWholeFile(dir_ / "x/a.pptx", package_));
    const CliRun run = testing::RunCli(
        {"repair", "-j", "2", "-o", dir_ / "out", dir_ / "a.pptx", dir_ / "x/a.pptx"}, dir_.Path());
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find("nothing was written"), std::string::npos) << run.err;
    EXPECT_EQ(testing::FolderNames(dir_ / "out"), std::vector<std::string>{});
    EXPECT_EQ(testing::FolderNames(dir_ / "gate"), std::vector<std::string>{});
}

TEST_F(ParallelBatch, BadJobCountIsAUsageError) {
    for (const char* count : {"0", "junk", "-1", "2.5"}) {
        SCOPED_TRACE(count);
        const CliRun run = testing::RunCli(Args(count), dir_.Path());
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("usage: mendora-cli repair"), std::string::npos) << run.err;
        EXPECT_EQ(testing::FolderNames(dir_ / "out"), std::vector<std::string>{});
    }
}

// python3's strict parser reads the report; it prints each result's input
// name and whether it was repaired, then the exit status.
std::string ReportParsedByPython(const std::string& reportPath) {
    const std::string command =
        "python3 -c 'import json, sys, os\n"
        "report = json.load(open(sys.argv[1], encoding=\"utf-8\"))\n"
        "for r in report[\"results\"]:\n"
        "    print(os.path.basename(r[\"input\"]), r[\"ok\"], \"error\" in r)\n"
        "print(report[\"exitStatus\"])\n' " +
        reportPath;
    return testing::CommandOutput(command);
}

// The same report whether the files are repaired one by one in this process
// or several at once in child processes.
TEST_F(ParallelBatch, JsonReportOfSeveralJobsParses) {
    ASSERT_TRUE(platform::WriteWholeFile(dir_ / "notes.txt", "hello"));
    ASSERT_TRUE(platform::WriteWholeFile(dir_ / "empty.pptx", "not a zip at all"));
    for (const char* jobs : {"1", "3"}) {
        SCOPED_TRACE(jobs);
        const CliRun run = testing::RunCli(
            {"repair", "--json", "-j", jobs, "-o", dir_ / "out", dir_ / "c.pptx",
             dir_ / "notes.txt", dir_ / "a.pptx", dir_ / "empty.pptx", dir_ / "b.pptx"},
            dir_.Path());
        // The highest status of the batch: 6 (no entry at all) over 2.
        EXPECT_EQ(run.status, 6) << run.err;
        EXPECT_EQ(ReportParsedByPython(dir_ / "stdout"),
                  "c.pptx True False\n"
                  "notes.txt False True\n"
                  "a.pptx True False\n"
                  "empty.pptx False True\n"
                  "b.pptx True False\n"
                  "6\n")
            << run.out;
    }
}

}  // namespace
}  // namespace mendora::cli
