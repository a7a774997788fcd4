// FileAttributes_test.cpp -- the attribute word: defaults, round trip, no link followed
#include "FileAttributes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "Files.h"
#include "testing/ScratchFolder.h"

namespace platform {
namespace {

// The missing entry must give nullopt, not the archive default, so callers can tell it from a file
// without a word.
TEST(FileAttributes, DefaultsByKindOfEntry) {
    testing::ScratchFolder dir;
    ASSERT_TRUE(WriteWholeFile(dir / "file", "x"));
    ASSERT_TRUE(MakeFolder(dir / "sub"));
    EXPECT_EQ(GetFileAttributeWord(dir / "file"), kAttributeArchive);
    EXPECT_EQ(GetFileAttributeWord(dir / "sub"), kAttributeDirectory);
    EXPECT_EQ(GetFileAttributeWord(dir / "missing"), std::nullopt);
}

TEST(FileAttributes, WordRoundTripsThroughPathAndDescriptor) {
    testing::ScratchFolder dir;
    ASSERT_TRUE(WriteWholeFile(dir / "file", "x"));
    ASSERT_TRUE(SetFileAttributeWord(dir / "file", kAttributeArchive | kAttributeHidden));
    EXPECT_EQ(GetFileAttributeWord(dir / "file"), 0x22u);
    UniqueFd fd = OpenRegularFile(dir / "file");
    // A descriptor opened for reading is enough to set the attribute. The word has its top bit
    // set, so the round trip also covers values beyond a signed 32-bit integer.
    ASSERT_TRUE(SetFileAttributeWord(fd.Get(), 0x80000001u));
    EXPECT_EQ(GetFileAttributeWord(dir / "file"), 0x80000001u);
}

TEST(FileAttributes, UnreadableStoredTextReadsAsArchive) {
    testing::ScratchFolder dir;
    ASSERT_TRUE(WriteWholeFile(dir / "file", "x"));
    // In turn: empty, no hex digit at the start, a prefix without digits, a sign, one more than 32
    // bits hold, and a trailing space that parsing does not consume.
    for (const char* text : {"", "hidden", "0x", "-2", "0x100000000", "22 "}) {
        SCOPED_TRACE(text);
        // Set directly, because SetFileAttributeWord can store only well-formed text.
        ASSERT_EQ(::setxattr((dir / "file").c_str(), kAttributeXattrName, text,
                             std::char_traits<char>::length(text), 0),
                  0);
        EXPECT_EQ(GetFileAttributeWord(dir / "file"), kAttributeArchive);
    }
}

TEST(FileAttributes, LinkIsNeitherFollowedForReadingNorWriting) {
    testing::ScratchFolder dir;
    ASSERT_TRUE(WriteWholeFile(dir / "target", "x"));
    ASSERT_TRUE(SetFileAttributeWord(dir / "target", kAttributeHidden));
    ASSERT_EQ(::symlink((dir / "target").c_str(), (dir / "link").c_str()), 0);
    // The target's word is hidden (0x2), so reading archive (0x20) shows that the link itself was
    // asked.
    EXPECT_EQ(GetFileAttributeWord(dir / "link"), kAttributeArchive);
    EXPECT_FALSE(SetFileAttributeWord(dir / "link", kAttributeArchive));
    // Still hidden, so the failed call did not reach the target through the link.
    EXPECT_EQ(GetFileAttributeWord(dir / "target"), kAttributeHidden);
}

}  // namespace
}  // namespace platform
