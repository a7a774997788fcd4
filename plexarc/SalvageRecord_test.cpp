// SalvageRecord_test.cpp -- the record beside the folder of which files were cut or failed their
// CRC
#include "SalvageRecord.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "testing/SalvageFixture.h"
#include "testing/ZipBytes.h"

namespace plexarc {
namespace {

using testing::PutLe16;
using testing::PutLe32;
using testing::ZipBytes;

class Record : public testing::SalvageFixture {
protected:
    std::string RecordPath() const { return scratch_ / "out.plexarc-salvage"; }
    std::string RecordText() const {
        return platform::ReadWholeFile(RecordPath()).value_or("<no record>");
    }
};

// Text that deflates to many bytes, so a cut can fall inside its data.
std::string Noise(size_t bytes) {
    std::string out;
    uint32_t state = 12345;
    while (out.size() < bytes) {
        state = state * 1103515245 + 12345;
        out += char('a' + (state >> 16) % 26);
    }
    return out;
}

TEST_F(Record, ListsEveryFileThatIsNotWhole) {
    const std::string slide = "<p:sld>" + Noise(20000) + "</p:sld>";
    ZipBytes zip;
    zip.File("whole.xml", "<a/>");
    zip.File("media/crc.png", "PNGDATA").Stored().BadCrc();
    zip.File("broken.xml", slide).Data("\xff\xff\xff\xff garbage that is no deflate stream");
    zip.File("streamed.xml", "<b/>").WithDescriptor();
    zip.File("odd\x01 name%\xe9.bin", "12345678").Stored().DeclareSizes(4, 8).Data("1234");
    zip.File("ppt/slides/slide2.xml", slide);
    std::string bytes = zip.Bytes(ZipBytes::kNoDirectory);
    bytes.resize(bytes.size() - 5000);  // inside slide2's deflated data
    ASSERT_TRUE(Salvage(bytes));

    const std::string text = RecordText();
    EXPECT_TRUE(text.starts_with("plexarc-salvage 1\n")) << text;
    EXPECT_NE(text.find("\ncrc 7/7 media/crc.png\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\ncut 0/20015 broken.xml\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\ncut 4/8 odd%01%20name%25%E9.bin\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("whole.xml"), std::string::npos) << "a whole file is not listed";
    EXPECT_EQ(text.find("streamed.xml"), std::string::npos) << "its deflate stream ended";

    const std::string cutLine = "\ncut ";
    const size_t at = text.find(" ppt/slides/slide2.xml\n");
    ASSERT_NE(at, std::string::npos) << text;
    const size_t lineStart = text.rfind('\n', at);
    unsigned long long kept = 0, declared = 0;
    ASSERT_EQ(std::sscanf(text.c_str() + lineStart, "\ncut %llu/%llu", &kept, &declared), 2);
    EXPECT_EQ(declared, slide.size());
    EXPECT_GT(kept, 0u);
    EXPECT_LT(kept, declared);
    EXPECT_EQ(Extracted("ppt/slides/slide2.xml").substr(0, kept), slide.substr(0, kept))
        << "the kept bytes are the ones decoded";
}

TEST_F(Record, NameCutByTheEndOfTheFile) {
    std::string bytes = ZipBytes().File("a.xml", "<a/>").Bytes(ZipBytes::kNoDirectory);
    PutLe32(bytes, 0x04034b50);
    for (int i = 0; i < 5; ++i) {
        PutLe16(bytes, 0);  // version, flags, method, time, date
    }
    PutLe32(bytes, 0);     // CRC
    PutLe32(bytes, 9000);  // compressed size
    PutLe32(bytes, 9000);  // uncompressed size
    PutLe16(bytes, 40);    // a name of 40 bytes, of which 6 are there
    PutLe16(bytes, 0);
    bytes += "ppt/\x02x";
    ASSERT_TRUE(Salvage(bytes));
    EXPECT_EQ(RecordText(), "plexarc-salvage 1\nname-cut 0/9000 ppt/%02x\n");
}

TEST_F(Record, BelongsToTheLatestSalvageOnly) {
    const std::string cut = ZipBytes().File("x.xml", Noise(5000)).Bytes(ZipBytes::kNoDirectory);
    ASSERT_TRUE(Salvage(cut.substr(0, cut.size() - 100)));
    ASSERT_NE(RecordText().find("cut "), std::string::npos);
    ASSERT_TRUE(Salvage(ZipBytes().File("y.xml", "<y/>").Bytes()));
    EXPECT_EQ(RecordText(), "plexarc-salvage 1\n") << "every file whole";
    ASSERT_TRUE(Salvage("no entries here"));
    EXPECT_FALSE(platform::IsRegularFile(RecordPath())) << "an earlier record is not left to speak";
    EXPECT_FALSE(platform::IsRegularFile(dest_ + ".plexarc-salvage")) << "never inside the folder";
}

TEST(SalvageRecordPath, BesideTheFolder) {
    EXPECT_EQ(SalvageRecordPath(u"/tmp/w/package/"), "/tmp/w/package.plexarc-salvage");
    EXPECT_EQ(SalvageRecordPath(u"/tmp/w/package//"), "/tmp/w/package.plexarc-salvage");
    EXPECT_EQ(SalvageRecordPath(u"/"), "");
    EXPECT_EQ(SalvageRecordPath(u"a/../"), "");
}

}  // namespace
}  // namespace plexarc
