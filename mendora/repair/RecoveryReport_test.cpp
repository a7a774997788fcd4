// RecoveryReport_test.cpp -- every part of a damaged package gets the fate the repair gave it
#include "RecoveryReport.h"

#include <gtest/gtest.h>

#include "plexarc/testing/ZipBytes.h"
#include "testing/DamagedDeck.h"
#include "testing/Workspace.h"

namespace mendora {
namespace {

using plexarc::testing::ZipBytes;
using testing::Workspace;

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

// One package with one part of each fate (DamagedDeck.h).
TEST(RecoveryReport, GivesEveryPartTheFateTheRepairGaveIt) {
    const std::string bytes = testing::OneOfEachFate();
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
                            {"ppt/slides/slide4.xml", RecoveryFate::kMissing, false},
                        });
    const PartRecovery& cut = report.parts[4];
    EXPECT_TRUE(cut.noted);
    EXPECT_EQ(cut.kept, 3000u);
    EXPECT_EQ(cut.declared, 4000u);

    const RecoveryTotals totals = report.Totals();
    EXPECT_EQ(totals.Parts(), 10u);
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
        zip.File("_rels/.rels", testing::kDeckRootRels);
        if (c.withMainPart) {
            zip.File("ppt/presentation.xml",
                     "<p:presentation xmlns:p=\"http://schemas.openxmlformats.org/presentationml/"
                     "2006/main\"/>");
        }
        zip.File("ppt/slides/slide1.xml", testing::DeckSlide("<p:cSld/>"));
        Workspace ws;
        const auto file = testing::SalvageAndRepair(ws, zip.Bytes());
        ASSERT_NE(file, nullptr);
        ExpectParts(BuildRecoveryReport(*file), c.parts);
    }
}

}  // namespace
}  // namespace mendora
