// PrivateTemp_test.cpp -- the private temporary folder is refused when unsafe
#include "PrivateTemp.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "testing/ScratchFolder.h"

namespace platform {
namespace {

// Points TMPDIR at a scratch folder for each test, so the per-user folder is created or refused
// there and not in the real temporary folder. Tests put a link, a file or a folder with the wrong
// mode or owner at the expected path first, then look for the matching reason. TearDown restores
// the environment for later tests in the process.
class PrivateTempTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("TMPDIR");
        saved_ = old ? old : "";
        hadTmpdir_ = old != nullptr;
        ::setenv("TMPDIR", scratch_.Path().c_str(), 1);
    }
    void TearDown() override {
        if (hadTmpdir_) {
            ::setenv("TMPDIR", saved_.c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
    }
    std::string Expected() const {
        return scratch_.Path() + "/mendora-" + std::to_string(::geteuid());
    }

    testing::ScratchFolder scratch_;
    std::string saved_;
    // Tells an unset TMPDIR from an empty one, since saved_ is empty in both cases.
    bool hadTmpdir_ = false;
};

TEST_F(PrivateTempTest, CreatesFolderWithOwnerOnlyMode) {
    std::string err;
    const auto folder = PrivateTempFolder(&err);
    ASSERT_TRUE(folder) << err;
    EXPECT_EQ(*folder, Expected() + "/");
    struct stat st {};
    ASSERT_EQ(::lstat(Expected().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(PrivateTempFolder(&err)) << "an existing private folder is reused";
}

TEST_F(PrivateTempTest, RefusesSymbolicLink) {
    const std::string target = scratch_ / "elsewhere";
    // The link's target is itself a private folder, so a check that followed the link would accept
    // it.
    ASSERT_EQ(::mkdir(target.c_str(), 0700), 0);
    ASSERT_EQ(::symlink(target.c_str(), Expected().c_str()), 0);
    std::string err;
    EXPECT_FALSE(PrivateTempFolder(&err));
    EXPECT_NE(err.find("not a folder"), std::string::npos) << err;
}

TEST_F(PrivateTempTest, RefusesFolderOpenToOthers) {
    ASSERT_EQ(::mkdir(Expected().c_str(), 0700), 0);
    // chmod sets the mode exactly, whereas a mode given to mkdir is reduced by the umask.
    ASSERT_EQ(::chmod(Expected().c_str(), 0755), 0);
    std::string err;
    EXPECT_FALSE(PrivateTempFolder(&err));
    EXPECT_NE(err.find("open to other users"), std::string::npos) << err;
}

TEST_F(PrivateTempTest, RefusesFolderOfAnotherUser) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "giving a folder to another user needs root";
    }
    ASSERT_EQ(::mkdir(Expected().c_str(), 0700), 0);
    // The mode stays 0700, so only the owner check can refuse this folder.
    ASSERT_EQ(::chown(Expected().c_str(), 65534, 65534), 0);
    std::string err;
    EXPECT_FALSE(IsPrivateFolder(Expected(), &err));
    EXPECT_NE(err.find("another user"), std::string::npos) << err;
}

TEST_F(PrivateTempTest, RefusesFileInThePlaceOfTheFolder) {
    FILE* f = std::fopen(Expected().c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // mkdir reports EEXIST for the file, so the refusal comes from the folder check; the null
    // argument also covers a caller that wants no reason.
    EXPECT_FALSE(PrivateTempFolder(nullptr));
}

}  // namespace
}  // namespace platform
