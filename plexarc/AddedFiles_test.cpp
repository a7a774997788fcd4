// AddedFiles_test.cpp -- a rebuilt main part no entry names is packed, and nothing else is
#include "AddedFiles.h"

#include <unistd.h>

#include "testing/SalvageFixture.h"
#include "testing/ZipBytes.h"

namespace plexarc {
namespace {

// The tests salvage a small package into dest_, put files there as a repair would, and pack with
// icompress, which takes the list the salvage left. Packed reads the archive back as "name=data"
// strings, so one comparison covers order, names and contents. The last test calls AddedFiles
// directly on a list of its own.
class AddedFilesTest : public testing::SalvageFixture {
protected:
    std::vector<std::string> Packed() {
        const std::string output = scratch_ / "out.zip";
        EXPECT_TRUE(icompress(output.c_str()));
        std::vector<std::string> names;
        for (const auto& e : testing::ReadZip(output)) {
            names.push_back(e.name + "=" + e.data);
        }
        return names;
    }
};

TEST_F(AddedFilesTest, RebuiltMainPartsArePackedAfterTheListOthersNot) {
    testing::ZipBytes zip;
    zip.File("[Content_Types].xml", "<Types/>");
    zip.File("_rels/.rels", "<Relationships/>");
    zip.File("xl/worksheets/sheet1.xml", "<worksheet/>");
    ASSERT_TRUE(Salvage(zip.Bytes()));
    ASSERT_TRUE(platform::MakeFolder(dest_ + "xl/_rels"));
    // Written before the workbook itself, yet expected after it: the order comes from the fixed
    // names, not from the disk.
    ASSERT_TRUE(platform::WriteWholeFile(dest_ + "xl/_rels/workbook.xml.rels", "<R/>"));
    ASSERT_TRUE(platform::WriteWholeFile(dest_ + "xl/workbook.xml", "<workbook/>"));
    ASSERT_TRUE(platform::WriteWholeFile(dest_ + "xl/stray.xml", "<not a main part/>"));
    ASSERT_TRUE(platform::MakeFolder(dest_ + "ppt"));
    // A link to a file that exists and can be read, so following it would show up as an extra
    // entry.
    ASSERT_EQ(::symlink("/etc/passwd", (dest_ + "ppt/presentation.xml").c_str()), 0);
    EXPECT_EQ(Packed(), (std::vector<std::string>{
                            "[Content_Types].xml=<Types/>", "_rels/.rels=<Relationships/>",
                            "xl/worksheets/sheet1.xml=<worksheet/>", "xl/workbook.xml=<workbook/>",
                            "xl/_rels/workbook.xml.rels=<R/>"}));
}

TEST_F(AddedFilesTest, ListedMainPartIsPackedOnce) {
    testing::ZipBytes zip;
    // The backslash name does not equal the fixed name, so only the device and inode comparison
    // keeps this file from being packed twice. The next entry is already caught by its name.
    zip.File("ppt\\presentation.xml", "<p/>");  // salvaged to ppt/presentation.xml
    zip.File("xl/workbook.xml", "<w/>");
    ASSERT_TRUE(Salvage(zip.Bytes()));
    EXPECT_EQ(Packed().size(), 2u) << "each once; the bookkeeping parts were never written";
}

TEST_F(AddedFilesTest, ListBuiltByHandOrEmptiedAddsNothing) {
    ASSERT_TRUE(platform::MakeFolder(dest_ + "xl"));
    ASSERT_TRUE(platform::WriteWholeFile(dest_ + "xl/workbook.xml", "<w/>"));
    PackingList list;
    // b.xml is never written. The missing file adds no identity and does not disturb the search.
    list.Append(u"b.xml", platform::Utf8ToUtf16(dest_ + "b.xml"), ListedKind::kFile);
    EXPECT_TRUE(AddedFiles(list).empty());
    list.destDir = platform::Utf8ToUtf16(dest_);
    ASSERT_EQ(AddedFiles(list).size(), 1u);
    // The workbook is still on disk, so the empty result depends on Clear resetting destDir as
    // well as the entries.
    list.Clear();
    EXPECT_TRUE(AddedFiles(list).empty());
}

}  // namespace
}  // namespace plexarc
