// Files_test.cpp -- "opens as a file" means a regular file, nothing else
#include "Files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "testing/ScratchFolder.h"

namespace platform {
namespace {

TEST(Files, OnlyRegularFilesOpen) {
    testing::ScratchFolder dir;
    ASSERT_TRUE(WriteWholeFile(dir / "a.xml", "<a/>"));
    ASSERT_TRUE(MakeFolder(dir / "sub"));
    // Nothing ever opens this FIFO for writing, so a blocking open for reading would wait forever.
    // The non-blocking open succeeds and the file type test then refuses it.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    EXPECT_TRUE(OpenRegularFile(dir / "a.xml").IsOpen());
    EXPECT_FALSE(OpenRegularFile(dir / "sub").IsOpen());
    EXPECT_FALSE(OpenRegularFile(dir / "fifo").IsOpen()) << "a FIFO must neither open nor hang";
    EXPECT_FALSE(OpenRegularFile(dir / "missing").IsOpen());
}

TEST(Files, WholeFileRoundTripAcrossBlockBoundary) {
    testing::ScratchFolder dir;
    // 200000 bytes are three full blocks of 65536 and 3392 more. The 'y' is the last byte of the
    // first block, where an offset wrong by one would show.
    std::string big(200000, 'x');
    big[65535] = 'y';
    ASSERT_TRUE(WriteWholeFile(dir / "big.bin", big));
    EXPECT_EQ(ReadWholeFile(dir / "big.bin"), big);
    EXPECT_FALSE(ReadWholeFile(dir / "nothing"));
}

TEST(Files, WriteRefusesToFollowLink) {
    testing::ScratchFolder dir;
    ASSERT_TRUE(WriteWholeFile(dir / "target", "keep"));
    ASSERT_EQ(::symlink((dir / "target").c_str(), (dir / "link").c_str()), 0);
    // The open itself fails on the link, before truncation could empty the target.
    EXPECT_FALSE(WriteWholeFile(dir / "link", "overwritten"));
    EXPECT_EQ(ReadWholeFile(dir / "target"), "keep");
}

TEST(Files, MakeFolderAcceptsExistingFolderOnly) {
    testing::ScratchFolder dir;
    EXPECT_TRUE(MakeFolder(dir / "f"));
    // The second mkdir fails with EEXIST, and the folder check turns that into success.
    EXPECT_TRUE(MakeFolder(dir / "f"));
    ASSERT_TRUE(WriteWholeFile(dir / "file", ""));
    EXPECT_FALSE(MakeFolder(dir / "file"));
}

}  // namespace
}  // namespace platform
