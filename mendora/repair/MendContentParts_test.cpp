// MendContentParts_test.cpp -- cut and broken XML parts mended, damage-only entries left out
#include "MendContentParts.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "CreateOfficeFile.h"
#include "XmlWellFormed.h"
#include "platform/Files.h"
#include "platform/Utf16.h"
#include "plexarc/testing/ZipBytes.h"
#include "testing/Workspace.h"

namespace mendora {
namespace {

using plexarc::testing::ZipBytes;
using testing::Utf8;
using testing::Workspace;

// Builds ZIP files in memory, damages chosen entries, salvages and repairs them, and checks both
// the part list and the folder. Presentation supplies four sound parts; a test adds its own
// entries behind them, so bytes cut from the end of the file hit the added entry and leave the
// rest whole. What is expected of an entry depends on its name, on whether its data passed its
// check and on how much of it was decoded. The last test calls CannotBePartName directly, without
// a package.
const char kTypes[] =
    "<?xml version=\"1.0\"?><Types "
    "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>";
const char kRels[] =
    "<?xml version=\"1.0\"?><Relationships "
    "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/officeDocument\" Target=\"ppt/presentation.xml\"/></Relationships>";

// The numbers vary so that the text does not compress to almost nothing, and a cut of some
// thousand bytes still falls inside the data. They do not repeat below 10007 paragraphs: 0, 7919,
// then 15838 % 10007 = 5831, and so on.
std::string Slide(int paragraphs) {
    std::string xml =
        "<?xml version=\"1.0\"?><p:sld "
        "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\" "
        "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><p:cSld>";
    for (int i = 0; i < paragraphs; ++i) {
        xml += "<a:p><a:t>paragraph " + std::to_string(i * 7919 % 10007) + "</a:t></a:p>";
    }
    return xml + "</p:cSld></p:sld>";
}

ZipBytes Presentation() {
    ZipBytes zip;
    zip.File("[Content_Types].xml", kTypes);
    zip.File("_rels/.rels", kRels);
    zip.File("ppt/presentation.xml", "<p:presentation xmlns:p=\"urn:p\"/>");
    zip.File("ppt/slides/slide1.xml", Slide(10));
    return zip;
}

class MendParts : public ::testing::Test {
protected:
    // Salvages `bytes` into the workspace and runs the repair as the programs do.
    std::unique_ptr<COfficeFile> Repair(const std::string& bytes) {
        return testing::SalvageAndRepair(ws_, bytes);
    }
    // Asked apart from OnDisk because a part that is left out must go from both: a name listed
    // without its file, or a file left behind unlisted, would each be wrong.
    bool Listed(const COfficeFile& file, const std::string& name) const {
        const auto names = Utf8(file.partList);
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    bool OnDisk(const std::string& name) const { return platform::IsRegularFile(ws_ / name); }

    Workspace ws_;
};

TEST_F(MendParts, SlideCutInItsDataIsMendedAndStaysListed) {
    const std::string slide2 = Slide(2000);
    ZipBytes zip = Presentation();
    zip.File("ppt/slides/slide2.xml", slide2);
    // With no directory behind it, the data of slide2 ends the file, so the 3000 bytes taken off
    // below come from that part alone.
    std::string bytes = zip.Bytes(ZipBytes::kNoDirectory);
    bytes.resize(bytes.size() - 3000);
    const auto file = Repair(bytes);
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(Listed(*file, "ppt/slides/slide2.xml"));
    const std::string mended = ws_.Read("ppt/slides/slide2.xml");
    EXPECT_TRUE(IsWellFormedXmlText(mended)) << mended.substr(mended.size() - 200);
    EXPECT_EQ(mended.find('\0'), std::string::npos) << "no padding left";
    // This is the second paragraph (i = 1), close to the start and so well before the cut.
    EXPECT_NE(mended.find("paragraph 7919"), std::string::npos) << "what came before the cut";
    EXPECT_LT(mended.size(), slide2.size());
    EXPECT_EQ(ws_.Read("ppt/slides/slide1.xml"), Slide(10)) << "a whole part is not touched";
}

// A UTF-16 part cut inside a character, in its data: what came before the cut
// is written back well-formed (as UTF-8), the salvage's zeros are not text.
TEST_F(MendParts, Utf16PartCutInItsDataIsMended) {
    // The byte order mark for little-endian; each ASCII character then follows as its own byte and
    // a zero.
    std::string utf16 = "\xFF\xFE";
    for (const char c : "<?xml version=\"1.0\" encoding=\"UTF-16\"?><r><a>kept</a><b>" +
                            std::string(4000, 'x') + "</b></r>") {
        if (c != '\0') {
            utf16 += c;
            utf16 += '\0';
        }
    }
    ZipBytes zip = Presentation();
    // Stored, so that a byte cut from the file is exactly a byte cut from the part.
    zip.File("ppt/slides/slide2.xml", utf16).Stored();
    std::string bytes = zip.Bytes(ZipBytes::kNoDirectory);
    // The closing tags take 8 characters, or 16 bytes, so 1985 bytes come off the 8000 of the x
    // run: 6015 stay, which is 3007 whole characters and one odd byte.
    bytes.resize(bytes.size() - 2001);  // inside a character, in the middle of <b>
    const auto file = Repair(bytes);
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(Listed(*file, "ppt/slides/slide2.xml"));
    const std::string mended = ws_.Read("ppt/slides/slide2.xml");
    EXPECT_TRUE(IsWellFormedXmlText(mended)) << mended.substr(0, 200);
    EXPECT_NE(mended.find("<a>kept</a>"), std::string::npos) << mended.substr(0, 200);
    EXPECT_EQ(mended.find('\0'), std::string::npos);
    EXPECT_LT(mended.size(), utf16.size() / 2) << "written back as UTF-8, without the padding";
}

TEST_F(MendParts, BrokenDeflateStreamLeavesNothingAndThePartGoes) {
    ZipBytes zip = Presentation();
    // The low bits of 0xff announce a block type that deflate reserves, so decoding stops before
    // the first byte of output. The name is one a part can have; it is the XML mend, finding no
    // root element, that removes the file.
    zip.File("ppt/slides/slide2.xml", Slide(50)).Data("\xff\xff\xff\xff not a deflate stream");
    zip.File("ppt/slides/slide3.xml", Slide(3));
    const auto file = Repair(zip.Bytes());
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(Listed(*file, "ppt/slides/slide2.xml"));
    EXPECT_FALSE(OnDisk("ppt/slides/slide2.xml"));
    EXPECT_EQ(ws_.Read("ppt/slides/slide3.xml"), Slide(3));
    EXPECT_EQ(ws_.Read("[Content_Types].xml").find("slide2"), std::string::npos)
        << "the content types are rebuilt from the parts that remain";
}

TEST_F(MendParts, EntriesThatCannotBePartsAreLeftOutOnlyWhenTheirDataIsBad) {
    struct Case {
        std::string name;
        bool crcFails, decodesNothing;
        bool leftOut;
    };
    // Only a bad name together with bad data gets an entry removed; the last three cases each lack
    // one of the two. The name is judged before the .xml ending, so the third case is removed
    // without a try at mending it.
    const std::vector<Case> cases = {
        {"ppt/media/ctrl\x01name.bin", false, true, true},
        {"ppt/media/latin\xe9.bin", true, false, true},
        {"ppt/media/xml\x02part.xml", false, true, true},
        {"ppt/media/ctrl\x03whole.bin", false, false, false},  // its data is sound
        {"ppt/media/image1.png", false, true, false},          // a name a part can have
        {"ppt/media/image2.png", true, false, false},
    };
    ZipBytes zip = Presentation();
    for (const Case& c : cases) {
        zip.File(c.name, "0123456789").Stored();
        if (c.crcFails) {
            zip.BadCrc();
        }
        if (c.decodesNothing) {
            zip.Method(99);  // a method nobody knows: nothing is decoded
        }
    }
    const auto file = Repair(zip.Bytes());
    ASSERT_NE(file, nullptr);
    for (const Case& c : cases) {
        EXPECT_EQ(Listed(*file, c.name), !c.leftOut) << c.name;
        EXPECT_EQ(OnDisk(c.name), !c.leftOut) << c.name;
    }
    // Ten bytes were declared and none decoded, so the salvage wrote ten zeros. MendOne returns at
    // a name that is not XML before it would drop the padding.
    EXPECT_EQ(ws_.Read("ppt/media/image1.png"), std::string(10, '\0'))
        << "media keep the salvage's padding";
}

TEST_F(MendParts, NameCutByTheEndOfTheFileIsLeftOut) {
    std::string bytes = Presentation().Bytes(ZipBytes::kNoDirectory);
    // A local file header whose name length is 0x30, or 48, while only the 13 characters of
    // "ppt/media/ima" follow. The length of 30 is passed because the string would otherwise end at
    // its first NUL.
    const std::string header(
        "PK\3\4\24\0\0\0\0\0\0\0\0\0\0\0\0\0\x10\x27\0\0\x10\x27\0\0\x30\0\0\0", 30);
    bytes += header + "ppt/media/ima";
    const auto file = Repair(bytes);
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(Listed(*file, "ppt/media/ima"));
    EXPECT_FALSE(OnDisk("ppt/media/ima"));
    EXPECT_TRUE(Listed(*file, "ppt/slides/slide1.xml"));
}

TEST_F(MendParts, SoundPackageKeepsEveryPartByteForByte) {
    ZipBytes zip = Presentation();
    // 20 is the length of "ppt/presentation.xml". Seen from ppt/slides the new target leads to the
    // same part, so the relationship is sound and there is nothing to repair.
    const std::string slideRels = std::string(kRels).replace(
        std::string(kRels).find("ppt/presentation.xml"), 20, "../presentation.xml");
    zip.File("ppt/slides/_rels/slide1.xml.rels", slideRels);
    const auto file = Repair(zip.Bytes());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ws_.Read("ppt/slides/slide1.xml"), Slide(10));
    EXPECT_EQ(ws_.Read("ppt/slides/_rels/slide1.xml.rels"), slideRels);
    // The four parts of Presentation and the relationships added here.
    EXPECT_EQ(file->partList.size(), 5u);
}

TEST(CannotBePartName, ControlsAndBytesThatWereNotUtf8) {
    EXPECT_FALSE(CannotBePartName(u"ppt/slides/slide1.xml"));
    // U+1F600 becomes a surrogate pair in UTF-16, which is accepted as one character. The literal
    // is split after \xa9 because the "d" of "dia" would be read as a further hex digit.
    EXPECT_FALSE(
        CannotBePartName(platform::Utf8ToUtf16("ppt/m\xc3\xa9"
                                               "dia/\xf0\x9f\x98\x80.png")));
    // 0xE9 opens a three-byte sequence but a full stop follows, so it decodes to a lone surrogate.
    EXPECT_TRUE(CannotBePartName(platform::Utf8ToUtf16("ppt/\xe9.png")));
    EXPECT_TRUE(CannotBePartName(u"ppt/a\tb.png"));
    EXPECT_TRUE(CannotBePartName(u"ppt/a\u0085b.png"));
    EXPECT_TRUE(CannotBePartName(u"ppt/a\u007fb.png"));
}

}  // namespace
}  // namespace mendora
