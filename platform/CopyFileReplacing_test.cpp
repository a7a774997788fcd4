// CopyFileReplacing_test.cpp -- copies replace in one step, carry the word, spare special files
#include "CopyFileReplacing.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include "FileAttributes.h"
#include "Files.h"
#include "FolderList.h"
#include "PendingFile.h"
#include "testing/ScratchFolder.h"

namespace platform {
namespace {

// Names in a folder other than the ones given: leftovers of a failed copy.
std::vector<std::string> Leftovers(const std::string& folder, std::vector<std::string> known) {
    std::vector<std::string> extra;
    for (const std::string& name : ListFolder(folder).value_or(std::vector<std::string>{})) {
        if (std::find(known.begin(), known.end(), name) == known.end()) {
            extra.push_back(name);
        }
    }
    return extra;
}

// The contents exceed one read block and the target already holds other data, so this covers the
// copy loop, the replacement and the word together.
TEST(CopyFileReplacing, CopiesContentsAndWordOverExistingFile) {
    testing::ScratchFolder dir;
    // At full reads the copy takes three blocks of 65536, 65536 and 18928 bytes. The 'b' sits at
    // offset 4464 of the second, so a repeated, dropped or swapped block would show.
    std::string big(150000, 'a');
    big[70000] = 'b';
    ASSERT_TRUE(WriteWholeFile(dir / "src", big));
    // 0x22 is archive plus hidden. The hidden bit refuses a copy only when it is on the target, so
    // a hidden source copies and passes its word on.
    ASSERT_TRUE(SetFileAttributeWord(dir / "src", 0x22));
    // Without the extended attribute this file reads as archive (0x20), which has neither
    // protected bit, so it may be replaced.
    ASSERT_TRUE(WriteWholeFile(dir / "dst", "old"));
    std::string err;
    ASSERT_TRUE(CopyFileReplacing(dir / "src", dir / "dst", &err)) << err;
    EXPECT_EQ(ReadWholeFile(dir / "dst"), big);
    EXPECT_EQ(GetFileAttributeWord(dir / "dst"), 0x22u);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "dst").c_str(), &st), 0);
    // 0044 is read permission for group and others. 0600 has neither bit, so finding one of them
    // is enough.
    EXPECT_NE(st.st_mode & 0044, 0u) << "the copy has a new file's mode, not mkstemp's 0600";
    EXPECT_TRUE(Leftovers(dir.Path(), {"src", "dst"}).empty());
}

TEST(CopyFileReplacing, TargetNameAtTheLengthLimit) {
    testing::ScratchFolder dir;
    ASSERT_TRUE(WriteWholeFile(dir / "src", "new"));
    // 255 bytes is the longest file name on the usual Linux file systems. A pending name made by
    // adding a suffix to the target's name would be too long to create.
    const std::string longName(255, 'n');
    std::string err;
    EXPECT_TRUE(CopyFileReplacing(dir / "src", dir / longName, &err)) << err;
    EXPECT_EQ(ReadWholeFile(dir / longName), "new");
}

// The refusals come from different places. The hidden and read-only targets are stopped by the
// word check before a pending file exists; the link, FIFO and folder pass that check, which looks
// at regular files only, and are left to PendingFile, as is the path in a folder that does not
// exist.
TEST(CopyFileReplacing, RefusedTargetsStayAsTheyWere) {
    testing::ScratchFolder dir;
    ASSERT_TRUE(WriteWholeFile(dir / "src", "new"));
    ASSERT_TRUE(WriteWholeFile(dir / "pointee", "keep"));
    ASSERT_EQ(::symlink((dir / "pointee").c_str(), (dir / "link").c_str()), 0);
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    ASSERT_TRUE(MakeFolder(dir / "folder"));
    ASSERT_TRUE(WriteWholeFile(dir / "hidden", "keep"));
    // 0x22 masked with hidden and read-only (0x3) gives 0x2, and the read-only file below gives
    // 0x1; either nonzero result refuses the copy.
    ASSERT_TRUE(SetFileAttributeWord(dir / "hidden", kAttributeArchive | kAttributeHidden));
    ASSERT_TRUE(WriteWholeFile(dir / "readonly", "keep"));
    ASSERT_TRUE(SetFileAttributeWord(dir / "readonly", kAttributeReadOnly));
    const std::vector<std::string> all = {"src",    "pointee", "link",    "fifo",
                                          "folder", "hidden",  "readonly"};
    for (const char* target : {"link", "fifo", "folder", "hidden", "readonly", "nofolder/x"}) {
        SCOPED_TRACE(target);
        // A fresh string for each target, so a message left by the previous refusal cannot satisfy
        // the check.
        std::string err;
        EXPECT_FALSE(CopyFileReplacing(dir / "src", dir / target, &err));
        EXPECT_FALSE(err.empty());
    }
    struct stat st {};
    // lstat, because stat would follow the link and report the regular file behind it.
    ASSERT_EQ(::lstat((dir / "link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::lstat((dir / "fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // Unchanged contents here show that nothing was written through the link.
    EXPECT_EQ(ReadWholeFile(dir / "pointee"), "keep");
    EXPECT_EQ(ReadWholeFile(dir / "hidden"), "keep");
    EXPECT_EQ(ReadWholeFile(dir / "readonly"), "keep");
    EXPECT_TRUE(Leftovers(dir.Path(), all).empty());
}

// Both sources are turned away by OpenRegularFile before a pending file is created: the missing
// one fails to open, the folder opens but fails the file type test. The null error pointer must be
// accepted on this path too.
TEST(CopyFileReplacing, SourceMustBeARegularFile) {
    testing::ScratchFolder dir;
    ASSERT_TRUE(MakeFolder(dir / "folder"));
    ASSERT_TRUE(WriteWholeFile(dir / "dst", "keep"));
    for (const char* source : {"missing", "folder"}) {
        SCOPED_TRACE(source);
        EXPECT_FALSE(CopyFileReplacing(dir / source, dir / "dst", nullptr));
    }
    EXPECT_EQ(ReadWholeFile(dir / "dst"), "keep");
}

// Lowers the file-size limit for its lifetime, so that writes past it come up
// short and then fail with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    // The limit and the signal's handling belong to the whole process, so while an object lives,
    // other file writes in the process are limited too.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // Ignored before the limit drops: the signal's default action would end the test program
        // at the first write past it.
        oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        // Only the soft limit moves. The hard limit stays, so the destructor can raise the soft
        // one again without privileges.
        lowered.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    // Undone in reverse order, so the old signal handling never meets the lowered limit.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit saved_{};
    sighandler_t oldHandler_;
};

TEST(CopyFileReplacing, ShortWriteIsAFailureAndLeavesTargetAlone) {
    testing::ScratchFolder dir;
    // Written before the limit applies, since 300000 bytes would not fit under it.
    ASSERT_TRUE(WriteWholeFile(dir / "src", std::string(300000, 'n')));
    ASSERT_TRUE(WriteWholeFile(dir / "dst", "keep"));
    // Declared outside the block so that the checks run after the old limit is back.
    bool copied;
    {
        // The first block brings the pending file to 65536 bytes, and the second has room for
        // 34464 more. WriteAll then tries the remainder, gets the error and returns false, so
        // Commit is not reached.
        FileSizeLimit limit(100000);  // the copy breaks off in its second block
        copied = CopyFileReplacing(dir / "src", dir / "dst", nullptr);
    }
    EXPECT_FALSE(copied);
    EXPECT_EQ(ReadWholeFile(dir / "dst"), "keep");
    EXPECT_TRUE(Leftovers(dir.Path(), {"src", "dst"}).empty());
}

// Going out of scope without Commit must delete the pending file; the early returns in
// CopyFileReplacing rely on this for their cleanup.
TEST(PendingFile, AbandonedFileIsRemoved) {
    testing::ScratchFolder dir;
    ASSERT_TRUE(WriteWholeFile(dir / "dst", "keep"));
    // Keeps the path after the PendingFile itself is gone.
    std::string temp;
    {
        PendingFile pending;
        ASSERT_TRUE(pending.Create(dir / "dst", nullptr));
        temp = pending.TempPath();
        ASSERT_TRUE(WriteAll(pending.Fd(), "half", 4));
        // Shows that the path names a real file now, which gives the later check that it is gone
        // its meaning.
        EXPECT_TRUE(IsRegularFile(temp));
    }
    EXPECT_FALSE(IsRegularFile(temp));
    EXPECT_EQ(ReadWholeFile(dir / "dst"), "keep");
}

// Create finds no target and succeeds; the FIFO appears only afterwards. A plain rename would
// replace a FIFO without complaint, so Commit has to look at the target again.
TEST(PendingFile, CommitSeesATargetThatTurnedSpecialMeanwhile) {
    testing::ScratchFolder dir;
    PendingFile pending;
    ASSERT_TRUE(pending.Create(dir / "dst", nullptr));
    ASSERT_TRUE(WriteAll(pending.Fd(), "new", 3));
    ASSERT_EQ(::mkfifo((dir / "dst").c_str(), 0600), 0);
    std::string err;
    EXPECT_FALSE(pending.Commit(&err));
    struct stat st {};
    ASSERT_EQ(::lstat((dir / "dst").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

}  // namespace
}  // namespace platform
