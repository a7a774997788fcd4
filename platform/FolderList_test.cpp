// FolderList_test.cpp -- folder listings: names only, no link followed, the caller's descriptor
// untouched
#include "FolderList.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "Files.h"
#include "testing/ScratchFolder.h"

namespace platform {
namespace {

using Names = std::vector<std::string>;

// Checks listings against a real scratch folder whose entries are created in SetUp, so each test
// starts from the same six names. The tests cover the names and their order, paths that must be
// refused, and a caller's descriptor that is partly read before the listing starts.
class FolderListTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(MakeFolder(dir_ / "f"));
        for (const char* name : {"b.xml", "A.xml", ".hidden", "..x", "a"}) {
            ASSERT_TRUE(WriteWholeFile(dir_ / "f/" + name, ""));
        }
        ASSERT_TRUE(MakeFolder(dir_ / "f/sub"));
    }
    testing::ScratchFolder dir_;
    // Byte order puts '.' (0x2E) before 'A' (0x41) before 'a' (0x61). "..x" and ".hidden" would go
    // missing if entries were skipped by a leading dot rather than by exact name.
    const Names sorted_ = {"..x", ".hidden", "A.xml", "a", "b.xml", "sub"};
};

TEST_F(FolderListTest, NamesWithoutDotEntriesInByteOrder) {
    EXPECT_EQ(ListFolder(dir_ / "f"), sorted_);
    EXPECT_EQ(ListFolder(dir_ / "f//"), sorted_);
    auto listed = ListFolder(dir_ / "f", NameOrder::kAsListed);
    ASSERT_TRUE(listed);
    std::sort(listed->begin(), listed->end());
    EXPECT_EQ(*listed, sorted_);
    // An empty folder gives an empty list, not nullopt, which is kept for failure.
    EXPECT_EQ(ListFolder(dir_ / "f/sub"), Names{});
}

TEST_F(FolderListTest, ALinkAtThePathIsNotFollowed) {
    ASSERT_EQ(::symlink((dir_ / "f").c_str(), (dir_ / "link").c_str()), 0);
    for (const std::string& path : {dir_ / "link", dir_ / "link/", dir_ / "f/b.xml", dir_ / "no"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(ListFolder(path));
        EXPECT_FALSE(OpenFolder(path).IsOpen());
    }
}

// The listing reads through a descriptor of its own: the caller's, read
// halfway already, keeps its place, and a second listing is whole.
TEST_F(FolderListTest, TheCallersDescriptorKeepsItsPosition) {
    const UniqueFd fd = OpenFolder(dir_ / "f");
    ASSERT_TRUE(fd.IsOpen());
    // Each record takes at least 24 bytes, so 64 bytes hold two at most and the read stops partway
    // through the eight entries.
    alignas(struct dirent64) char buffer[64];
    ASSERT_GT(::getdents64(fd.Get(), buffer, sizeof buffer), 0);
    const off_t position = ::lseek(fd.Get(), 0, SEEK_CUR);
    EXPECT_EQ(ListFolder(fd.Get()), sorted_);
    EXPECT_EQ(ListFolder(fd.Get()), sorted_);
    EXPECT_EQ(::lseek(fd.Get(), 0, SEEK_CUR), position);
}

}  // namespace
}  // namespace platform
