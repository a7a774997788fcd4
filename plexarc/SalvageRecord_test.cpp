// SalvageRecord_test.cpp -- the record in the folder of what became of every entry, and whether
// the package's end was there
#include "SalvageRecord.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "DestinationFolder.h"
#include "testing/SalvageFixture.h"
#include "testing/ZipBytes.h"

namespace plexarc {
namespace {

using testing::Crc;
using testing::PutLe16;
using testing::PutLe32;
using testing::ZipBytes;

class Record : public testing::SalvageFixture {
protected:
    bool Has(const std::string& line) const {
        return ("\n" + RecordText()).find("\n" + line) != std::string::npos;
    }
};

std::string Hex(uint32_t crc) {
    char text[9];
    std::snprintf(text, sizeof text, "%08x", unsigned(crc));
    return text;
}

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

TEST_F(Record, ListsEveryEntryWithItsFateAndItsWritersCrc) {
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
    EXPECT_TRUE(text.starts_with("plexarc-salvage 2\nend missing\n")) << text;
    EXPECT_TRUE(Has(WholeLine("whole.xml", "<a/>"))) << text;
    EXPECT_TRUE(Has("crc 7/7 " + Hex(Crc("PNGDATA") ^ 1) + " media/crc.png\n")) << text;
    EXPECT_TRUE(Has("cut 0/20015 " + Hex(Crc(slide)) + " broken.xml\n")) << text;
    EXPECT_TRUE(Has(WholeLine("streamed.xml", "<b/>"))) << "the descriptor's CRC\n" << text;
    EXPECT_TRUE(Has("cut 4/8 " + Hex(Crc("12345678")) + " odd%01%20name%25%E9.bin\n")) << text;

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

// A deflated entry of 2 MiB + 5 bytes whose data ends in a long repeat: the
// last bytes come out of zlib after its input is used up.
TEST_F(Record, DeflatedEntryEndingInALongRepeatIsWhole) {
    std::string picture(2 * 1024 * 1024 + 5, 'z');
    for (size_t i = 0; i < picture.size() - 3000; ++i) {
        picture[i] = char(i * 7919 % 251);
    }
    ZipBytes zip;
    zip.File("ppt/media/image1.bmp", picture);
    zip.File("ppt/slides/slide1.xml", "<p:sld/>");
    ASSERT_TRUE(Salvage(zip.Bytes()));
    EXPECT_EQ(Extracted("ppt/media/image1.bmp"), picture);
    EXPECT_TRUE(Has(WholeLine("ppt/media/image1.bmp", picture))) << RecordText();
}

// The bytes of a streamed entry are held to the CRC its writer gave: in the
// descriptor after the data, in one right before the next header, or in the
// central directory. Data that decodes to an end of its own is not whole on
// that alone.
TEST_F(Record, StreamedEntryIsWholeOnlyAgainstItsWritersCrc) {
    std::string picture = Noise(3000);
    const std::string packed = testing::Deflate(picture);
    std::string damaged = packed;
    damaged[packed.size() / 2] ^= 0x01;
    std::string storedDamaged = picture;
    storedDamaged[100] ^= 0x01;
    const struct {
        const char* label;
        bool directory;
        ZipBytes zip;
    } cases[] = {
        {"deflated, a flipped bit, its descriptor after the data", false,
         ZipBytes().File("ppt/media/image1.png", picture).WithDescriptor().Data(damaged)},
        {"deflated, a flipped bit, descriptor without signature", false,
         ZipBytes().File("ppt/media/image1.png", picture).WithDescriptor(false).Data(damaged)},
        {"stored, a flipped byte, its descriptor before the next header", false,
         ZipBytes()
             .File("ppt/media/image1.png", picture)
             .Stored()
             .WithDescriptor()
             .Data(storedDamaged)},
        {"stored, a flipped byte, no descriptor: the directory's CRC", true,
         ZipBytes()
             .File("ppt/media/image1.png", picture)
             .Stored()
             .Flags(0x0008)
             .DeclareSizes(0, 0)
             .Data(storedDamaged)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ZipBytes zip = c.zip;
        zip.File("ppt/slides/slide1.xml", "<p:sld/>");
        ASSERT_TRUE(Salvage(zip.Bytes(c.directory)));
        const std::string text = RecordText();
        EXPECT_EQ(text.find("whole " + std::to_string(picture.size())), std::string::npos) << text;
        EXPECT_NE(text.find(Hex(Crc(picture)) + " ppt/media/image1.png\n"), std::string::npos)
            << "the writer's CRC is recorded\n"
            << text;
        EXPECT_TRUE(Has(WholeLine("ppt/slides/slide1.xml", "<p:sld/>"))) << text;
    }
}

// A stored streamed entry whose file ends inside its data, no descriptor and
// no directory anywhere: nothing proves the bytes whole.
TEST_F(Record, StoredStreamedEntryWithoutAnyCrcIsCut) {
    const std::string media = Noise(5000);
    std::string bytes = ZipBytes()
                            .File("ppt/slides/slide1.xml", "<p:sld/>")
                            .File("ppt/media/clip.mp4", media)
                            .Stored()
                            .WithDescriptor()
                            .Bytes(ZipBytes::kNoDirectory);
    bytes.resize(bytes.size() - 1000);
    ASSERT_TRUE(Salvage(bytes));
    EXPECT_TRUE(Has("cut 4016/4016 - ppt/media/clip.mp4\n")) << RecordText();
}

// A name cut by the end of the file is noted, never written, never packed;
// "ppt/slides/slide1.xml" cut to "ppt/" is no folder entry.
TEST_F(Record, NameCutByTheEndOfTheFileIsNeitherWrittenNorListed) {
    for (const std::string& cut : {std::string("ppt/\x02x"), std::string("ppt/")}) {
        SCOPED_TRACE(cut);
        std::string bytes = ZipBytes().File("a.xml", "<a/>").Bytes(ZipBytes::kNoDirectory);
        PutLe32(bytes, 0x04034b50);
        for (int i = 0; i < 5; ++i) {
            PutLe16(bytes, 0);  // version, flags, method, time, date
        }
        PutLe32(bytes, 0x12345678);  // CRC
        PutLe32(bytes, 9000);        // compressed size
        PutLe32(bytes, 9000);        // uncompressed size
        PutLe16(bytes, 21);          // "ppt/slides/slide1.xml", of which a few bytes are there
        PutLe16(bytes, 0);
        bytes += cut;
        ASSERT_TRUE(Salvage(bytes));
        std::string escaped = cut;
        if (escaped.find('\x02') != std::string::npos) {
            escaped.replace(escaped.find('\x02'), 1, "%02");
        }
        EXPECT_EQ(RecordText(), "plexarc-salvage 2\nend missing\n" + WholeLine("a.xml", "<a/>") +
                                    "name-cut 0/9000 12345678 " + escaped + "\n");
        EXPECT_FALSE(platform::IsFolder(dest_ + "ppt"));
        EXPECT_EQ(Listed(),
                  (std::vector<std::string>{"a.xml", "_rels/.rels", "[Content_Types].xml"}));
    }
}

TEST_F(Record, BelongsToTheLatestSalvageOnly) {
    const std::string cut = ZipBytes().File("x.xml", Noise(5000)).Bytes(ZipBytes::kNoDirectory);
    ASSERT_TRUE(Salvage(cut.substr(0, cut.size() - 100)));
    ASSERT_NE(RecordText().find("cut "), std::string::npos);
    ASSERT_TRUE(Salvage(ZipBytes().File("y.xml", "<y/>").Bytes()));
    EXPECT_EQ(RecordText(), "plexarc-salvage 2\nend found\n" + WholeLine("y.xml", "<y/>"));
    ASSERT_TRUE(Salvage("no entries here"));
    EXPECT_FALSE(platform::IsRegularFile(dest_ + ".plexarc-salvage"))
        << "an earlier record is not left to speak";
    EXPECT_FALSE(platform::IsRegularFile(scratch_ / "out.plexarc-salvage"))
        << "nothing is written beside the folder";
}

// Entries found but not written, each with its reason; none is packed.
TEST_F(Record, EntriesNotWrittenAreListedWithTheirReasons) {
    ZipBytes zip;
    zip.File("../evil.xml", "<evil/>");
    zip.File(".plexarc-salvage", "a part that names itself the record");
    zip.File(".plexarc-salvage/inside.xml", "<r/>");
    zip.File("a.xml", "<a/>");
    zip.File("a.xml/b.xml", "<under a file/>");
    for (size_t i = 0; i <= DestinationFolder::kFolderBudget; ++i) {
        zip.File("f" + std::to_string(i) + "/x.xml", "<x/>");
    }
    ASSERT_TRUE(Salvage(zip.Bytes()));
    EXPECT_TRUE(Has("outside 0/7 " + Hex(Crc("<evil/>")) + " ../evil.xml\n")) << RecordText();
    EXPECT_TRUE(Has("reserved 0/35 " + Hex(Crc("a part that names itself the record")) +
                    " .plexarc-salvage\n"));
    EXPECT_TRUE(Has("reserved 0/4 " + Hex(Crc("<r/>")) + " .plexarc-salvage/inside.xml\n"));
    EXPECT_TRUE(Has("refused 0/15 " + Hex(Crc("<under a file/>")) + " a.xml/b.xml\n"));
    const std::string last = "f" + std::to_string(DestinationFolder::kFolderBudget) + "/x.xml";
    EXPECT_TRUE(Has("budget 0/4 " + Hex(Crc("<x/>")) + " " + last + "\n"));
    EXPECT_TRUE(RecordText().starts_with("plexarc-salvage 2\n")) << "the record is the library's";

    const std::vector<std::string> listed = Listed();
    for (const std::string& name :
         std::vector<std::string>{"../evil.xml", ".plexarc-salvage", ".plexarc-salvage/inside.xml",
                                  "a.xml/b.xml", last}) {
        EXPECT_EQ(std::find(listed.begin(), listed.end(), name), listed.end()) << name;
    }
    const std::string output = scratch_ / "copy.zip";
    ASSERT_TRUE(icompress(output.c_str()));
    for (const testing::ZipEntry& packed : testing::ReadZip(output)) {
        EXPECT_NE(packed.name, last + "/") << "an entry not written is not packed";
        EXPECT_FALSE(packed.name.starts_with(".plexarc-salvage")) << packed.name;
    }
}

// A cut anywhere is damage: without its end the package says so, and an entry
// the directory lists but the salvage did not find is noted as absent.
TEST_F(Record, EndOfThePackageAndAbsentEntries) {
    const std::string image(3000, '\x89');
    ZipBytes zip;
    zip.File("[Content_Types].xml", "<Types/>");
    zip.Folder("ppt/");
    zip.File("ppt/media/image1.png", image).Stored();
    zip.File("ppt/slides/slide1.xml", "<p:sld/>");
    const std::string sound = zip.Bytes();
    const std::string entries = zip.Bytes(ZipBytes::kNoDirectory);
    const size_t imageHeader = sound.find("PK\3\4", sound.find("ppt/") + 4);
    std::string lostHeader = sound;
    lostHeader[imageHeader + 3] = '\5';
    const std::string types = WholeLine("[Content_Types].xml", "<Types/>");
    const std::string slide = WholeLine("ppt/slides/slide1.xml", "<p:sld/>");
    const struct {
        const char* label;
        std::string bytes;
        std::string record;
    } cases[] = {
        {"sound", sound,
         "plexarc-salvage 2\nend found\n" + types + WholeLine("ppt/media/image1.png", image) +
             slide},
        {"cut exactly at an entry boundary", entries.substr(0, entries.rfind("PK\3\4")),
         "plexarc-salvage 2\nend missing\n" + types + WholeLine("ppt/media/image1.png", image)},
        {"cut inside a local header", entries.substr(0, entries.rfind("PK\3\4") + 20),
         "plexarc-salvage 2\nend missing\n" + types + WholeLine("ppt/media/image1.png", image)},
        {"a local header lost, the directory whole", lostHeader,
         "plexarc-salvage 2\nend found\n" + types + slide + "absent 0/3000 " + Hex(Crc(image)) +
             " ppt/media/image1.png\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(Salvage(c.bytes));
        EXPECT_EQ(RecordText(), c.record);
    }
}

// Two entries with one name: the last one written is the file on disk, and
// an entry of that name that is not written does not speak for it.
TEST_F(Record, OneLinePerNameTheLastWrittenCounting) {
    std::string bytes = ZipBytes()
                            .File("a.xml", "<first/>")
                            .File("a.xml", "<second/>")
                            .Bytes(ZipBytes::kNoDirectory);
    PutLe32(bytes, 0x04034b50);
    bytes += std::string(18, '\0');
    PutLe32(bytes, 4);   // uncompressed size
    PutLe16(bytes, 12);  // a name of 12 bytes, cut after "a.xml"
    PutLe16(bytes, 0);
    bytes += "a.xml";
    ASSERT_TRUE(Salvage(bytes));
    EXPECT_EQ(Extracted("a.xml"), "<second/>");
    EXPECT_EQ(RecordText(), "plexarc-salvage 2\nend missing\n" + WholeLine("a.xml", "<second/>"));
}

}  // namespace
}  // namespace plexarc
