// AddedFiles_test.cpp -- files a caller adds to the salvage folder are packed after the salvaged
// ones
#include "AddedFiles.h"

#include <unistd.h>

#include "testing/SalvageFixture.h"
#include "testing/ZipBytes.h"

namespace plexarc {
namespace {

class AddedFilesTest : public testing::SalvageFixture {};

TEST_F(AddedFilesTest, NewRegularFilesArePackedOnceInNameOrder) {
    testing::ZipBytes zip;
    zip.File("b.xml", "<b/>");
    zip.File("dir\\c.xml", "<c/>");  // salvaged to dir/c.xml: not a new file
    ASSERT_TRUE(Salvage(zip.Bytes()));
    ASSERT_TRUE(platform::MakeFolder(dest_ + "x"));
    ASSERT_TRUE(platform::WriteWholeFile(dest_ + "x/new.xml", "<new/>"));
    ASSERT_TRUE(platform::WriteWholeFile(dest_ + "a.xml", "<a/>"));
    ASSERT_TRUE(platform::WriteWholeFile(dest_ + "[Content_Types].xml", "<Types/>"));
    ASSERT_EQ(::symlink("b.xml", (dest_ + "link.xml").c_str()), 0);
    ASSERT_EQ(::symlink("/etc", (dest_ + "x/etc").c_str()), 0);
    const std::string output = scratch_ / "out.zip";
    ASSERT_TRUE(icompress(output.c_str()));
    std::vector<std::string> names;
    for (const auto& e : testing::ReadZip(output)) {
        names.push_back(e.name + "=" + e.data);
    }
    const std::vector<std::string> listed = Listed();
    ASSERT_EQ(listed.size(), 4u);  // b.xml, dir\c.xml, the two bookkeeping parts
    EXPECT_EQ(names.size(), 6u);
    EXPECT_EQ(names[4], "a.xml=<a/>");
    EXPECT_EQ(names[5], "x/new.xml=<new/>");
}

TEST_F(AddedFilesTest, ListBuiltByHandOrEmptiedAddsNothing) {
    ASSERT_TRUE(platform::WriteWholeFile(dest_ + "a.xml", "<a/>"));
    PackingList list;
    list.Append(u"b.xml", platform::Utf8ToUtf16(dest_ + "b.xml"));
    EXPECT_TRUE(AddedFiles(list).empty());
    list.destDir = platform::Utf8ToUtf16(dest_);
    ASSERT_EQ(AddedFiles(list).size(), 1u);
    list.Clear();
    EXPECT_TRUE(AddedFiles(list).empty());
}

}  // namespace
}  // namespace plexarc
