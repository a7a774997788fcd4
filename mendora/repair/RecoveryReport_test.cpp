// RecoveryReport_test.cpp -- every part of a damaged package gets the fate the repair gave it
#include "RecoveryReport.h"

#include <gtest/gtest.h>

#include "plexarc/testing/ZipBytes.h"
#include "testing/Workspace.h"

namespace mendora {
namespace {

using plexarc::testing::ZipBytes;
using testing::Workspace;

const char kRootRels[] =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/officeDocument\" Target=\"ppt/presentation.xml\"/></Relationships>";
const char kPresentation[] =
    "<p:presentation xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<p:sldIdLst><p:sldId id=\"256\" r:id=\"rId2\"/><p:sldId id=\"257\" r:id=\"rId3\"/>"
    "</p:sldIdLst></p:presentation>";
const char kPresentationRels[] =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/slide\" Target=\"slides/slide1.xml\"/>"
    "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/slide\" Target=\"slides/slide2.xml\"/></Relationships>";

std::string Slide(const std::string& body) {
    return "<p:sld xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\">" + body +
           "</p:sld>";
}

struct Expected {
    const char* name;
    RecoveryFate fate;
    bool referencesRemoved;
};

void ExpectParts(const RecoveryReport& report, const std::vector<Expected>& expected) {
    ASSERT_EQ(report.parts.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(report.parts[i].name, expected[i].name);
        EXPECT_STREQ(RecoveryFateName(report.parts[i].fate), RecoveryFateName(expected[i].fate));
        EXPECT_EQ(report.parts[i].referencesRemoved, expected[i].referencesRemoved);
    }
}

// One package with one part of each fate: no content types (rebuilt), a slide
// whose deflate stream is broken (left out, and the references to it go), a
// slide its writer left malformed (closed), an image whose data fails its
// CRC (damaged), and a last part the end of the file cut off (cut).
TEST(RecoveryReport, GivesEveryPartTheFateTheRepairGaveIt) {
    const std::string image2(4000, 'i');
    ZipBytes zip;
    zip.File("_rels/.rels", kRootRels);
    zip.File("ppt/presentation.xml", kPresentation);
    zip.File("ppt/_rels/presentation.xml.rels", kPresentationRels);
    zip.File("ppt/slides/slide1.xml", Slide("<p:cSld/>"));
    zip.File("ppt/slides/slide2.xml", Slide("")).Data("\xff\xff\xff\xff not a deflate stream");
    zip.File("ppt/slides/slide3.xml", Slide("<p:cSld><p:spTree></p:cSld>"));
    zip.File("ppt/media/image1.png", std::string(500, 'p')).Stored().BadCrc();
    zip.File("ppt/media/image2.bin", image2).Stored();
    std::string bytes = zip.Bytes(ZipBytes::kNoDirectory);
    bytes.resize(bytes.size() - 1000);

    Workspace ws;
    const auto file = testing::SalvageAndRepair(ws, bytes);
    ASSERT_NE(file, nullptr);
    const RecoveryReport report = BuildRecoveryReport(*file);
    ExpectParts(report, {
                            {"[Content_Types].xml", RecoveryFate::kRebuilt, false},
                            {"_rels/.rels", RecoveryFate::kWhole, false},
                            {"ppt/_rels/presentation.xml.rels", RecoveryFate::kWhole, true},
                            {"ppt/media/image1.png", RecoveryFate::kDamaged, false},
                            {"ppt/media/image2.bin", RecoveryFate::kCut, false},
                            {"ppt/presentation.xml", RecoveryFate::kWhole, true},
                            {"ppt/slides/slide1.xml", RecoveryFate::kWhole, false},
                            {"ppt/slides/slide2.xml", RecoveryFate::kLeftOut, false},
                            {"ppt/slides/slide3.xml", RecoveryFate::kClosed, false},
                        });
    const PartRecovery& cut = report.parts[4];
    EXPECT_TRUE(cut.noted);
    EXPECT_EQ(cut.kept, 3000u);
    EXPECT_EQ(cut.declared, 4000u);

    const RecoveryTotals totals = report.Totals();
    EXPECT_EQ(totals.Parts(), 9u);
    EXPECT_EQ(totals.byFate[size_t(RecoveryFate::kWhole)], 4u);
    EXPECT_EQ(totals.referencesRemoved, 2u);
}

// A lost main part rebuilt from the slides is reported with its relationships
// part (the content types already name it, and stay); a package salvaged
// whole reports nothing but whole parts.
TEST(RecoveryReport, RebuiltMainPartAndSoundPackage) {
    const char kTypes[] =
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Override PartName=\"/ppt/presentation.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.presentationml.presentation.main+xml\"/></Types>";
    const struct {
        const char* label;
        bool withMainPart;
        std::vector<Expected> parts;
    } cases[] = {
        {"sound",
         true,
         {{"[Content_Types].xml", RecoveryFate::kWhole, false},
          {"_rels/.rels", RecoveryFate::kWhole, false},
          {"ppt/presentation.xml", RecoveryFate::kWhole, false},
          {"ppt/slides/slide1.xml", RecoveryFate::kWhole, false}}},
        {"main part lost",
         false,
         {{"[Content_Types].xml", RecoveryFate::kWhole, false},
          {"_rels/.rels", RecoveryFate::kWhole, false},
          {"ppt/_rels/presentation.xml.rels", RecoveryFate::kRebuilt, false},
          {"ppt/presentation.xml", RecoveryFate::kRebuilt, false},
          {"ppt/slides/slide1.xml", RecoveryFate::kWhole, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ZipBytes zip;
        zip.File("[Content_Types].xml", kTypes);
        zip.File("_rels/.rels", kRootRels);
        if (c.withMainPart) {
            zip.File("ppt/presentation.xml",
                     "<p:presentation xmlns:p=\"http://schemas.openxmlformats.org/presentationml/"
                     "2006/main\"/>");
        }
        zip.File("ppt/slides/slide1.xml", Slide("<p:cSld/>"));
        Workspace ws;
        const auto file = testing::SalvageAndRepair(ws, zip.Bytes());
        ASSERT_NE(file, nullptr);
        ExpectParts(BuildRecoveryReport(*file), c.parts);
    }
}

}  // namespace
}  // namespace mendora
