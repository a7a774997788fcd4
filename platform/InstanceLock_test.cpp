// InstanceLock_test.cpp -- one instance at a time, across real processes, for a process's life
#include "InstanceLock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "Files.h"
#include "testing/ScopedEnv.h"
#include "testing/ScratchFolder.h"

namespace platform {
namespace {

// A second process that claims the lock, reports what it got, and holds on
// to whatever it got until Finish().
class OtherInstance {
public:
    // With `dataFolder`, the claim also locks there, and `runtime` (when given)
    // is the other process's own XDG_RUNTIME_DIR: another session of the user.
    explicit OtherInstance(const std::string& name, const std::string& dataFolder = "",
                           const std::string& runtime = "") {
        int report[2], hold[2];
        EXPECT_EQ(::pipe(report), 0);
        EXPECT_EQ(::pipe(hold), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(report[0]);
            ::close(hold[1]);
            if (!runtime.empty()) {
                ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
            }
            const InstanceClaim got =
                dataFolder.empty() ? ClaimInstance(name) : ClaimInstance(name, dataFolder);
            const char claim = char('0' + int(got));
            (void)!::write(report[1], &claim, 1);
            char ignored;
            (void)!::read(hold[0], &ignored, 1);  // returns when the parent closes its end
            ::_exit(0);
        }
        ::close(report[1]);
        ::close(hold[0]);
        hold_ = UniqueFd(hold[1]);
        char claim = '?';
        EXPECT_EQ(::read(report[0], &claim, 1), 1);
        ::close(report[0]);
        claim_ = InstanceClaim(claim - '0');
    }
    ~OtherInstance() { Finish(); }
    void Finish() {
        if (pid_ > 0) {
            hold_ = UniqueFd();
            int status = 0;
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
        }
    }
    InstanceClaim Claim() const { return claim_; }

private:
    pid_t pid_ = -1;
    UniqueFd hold_;
    InstanceClaim claim_ = InstanceClaim::kFailed;
};

class InstanceLockTest : public ::testing::Test {
protected:
    // Each test its own name: a lock taken in this process is never released.
    std::string UniqueName() const {
        return "MendoraTest-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }
    testing::ScratchFolder runtime_;
    testing::ScopedEnv env_{"XDG_RUNTIME_DIR", runtime_.Path()};
};

TEST_F(InstanceLockTest, SecondProcessAndSecondCallSeeTheFirst) {
    const std::string name = UniqueName();
    ASSERT_EQ(ClaimInstance(name), InstanceClaim::kFirst);
    EXPECT_TRUE(IsRegularFile(runtime_ / (name + ".lock")));
    OtherInstance other(name);
    EXPECT_EQ(other.Claim(), InstanceClaim::kAlreadyRunning);
    EXPECT_EQ(ClaimInstance(name), InstanceClaim::kAlreadyRunning)
        << "a second call in the same process reports the first one";
}

// Two sessions of one user (say a desktop session and an ssh login) have
// different runtime folders; the data folder is the one place both meet.
TEST_F(InstanceLockTest, SessionsWithOtherRuntimeFoldersMeetInTheDataFolder) {
    const std::string name = UniqueName();
    testing::ScratchFolder otherRuntime;
    ASSERT_EQ(::chmod(otherRuntime.Path().c_str(), 0700), 0);
    testing::ScratchFolder data;
    const std::string folder = data / "Output";
    OtherInstance first(name, folder, otherRuntime.Path());
    ASSERT_EQ(first.Claim(), InstanceClaim::kFirst);
    EXPECT_EQ(ClaimInstance(name, folder), InstanceClaim::kAlreadyRunning);
    EXPECT_TRUE(IsRegularFile(folder + "/" + name + ".lock"));
}

TEST_F(InstanceLockTest, LockLastsExactlyAsLongAsItsProcess) {
    const std::string name = UniqueName();
    OtherInstance first(name);
    ASSERT_EQ(first.Claim(), InstanceClaim::kFirst);
    EXPECT_EQ(ClaimInstance(name), InstanceClaim::kAlreadyRunning);
    first.Finish();
    EXPECT_EQ(ClaimInstance(name), InstanceClaim::kFirst) << "the lock ends with its process";
}

TEST_F(InstanceLockTest, RuntimeFolderOpenToOthersIsNotUsed) {
    testing::ScratchFolder temp;
    testing::ScopedEnv tmpdir("TMPDIR", temp.Path());
    ASSERT_EQ(::chmod(runtime_.Path().c_str(), 0777), 0);
    const std::string name = UniqueName();
    EXPECT_EQ(InstanceLockPath(name),
              temp / ("mendora-" + std::to_string(::geteuid()) + "/" + name + ".lock"));
    testing::ScopedEnv unset("XDG_RUNTIME_DIR", std::nullopt);
    EXPECT_EQ(ClaimInstance(name), InstanceClaim::kFirst);
    EXPECT_TRUE(IsRegularFile(InstanceLockPath(name)));
}

TEST_F(InstanceLockTest, LinkAtTheLockPathIsNotFollowed) {
    const std::string name = UniqueName();
    ASSERT_EQ(::symlink((runtime_ / "elsewhere").c_str(), (runtime_ / (name + ".lock")).c_str()),
              0);
    EXPECT_EQ(ClaimInstance(name), InstanceClaim::kFailed);
    EXPECT_FALSE(IsRegularFile(runtime_ / "elsewhere"));
}

}  // namespace
}  // namespace platform
