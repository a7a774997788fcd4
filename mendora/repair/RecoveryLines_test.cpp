// RecoveryLines_test.cpp -- the part lines and the one plain sentence of a recovery report
#include "RecoveryLines.h"

#include <gtest/gtest.h>

namespace mendora {
namespace {

// Checks the report's text against exact strings, so a change of wording or spacing in the part
// line or the sentence fails here. The reports are built by hand, with no package or salvage
// behind them: this helper sets a name and a fate, and each test then fills in the fields its case
// depends on.
PartRecovery Part(std::string name, RecoveryFate fate) {
    PartRecovery part;
    part.name = std::move(name);
    part.fate = fate;
    return part;
}

TEST(RecoveryLines, PartLineSaysWhatWasKept) {
    PartRecovery cut = Part("ppt/media/image1.png", RecoveryFate::kCut);
    // Sizes appear only for a noted part; without this flag the cut line would end after the name.
    cut.noted = true;
    cut.kept = 100;
    cut.declared = 400;
    // A declared size of 0 means unknown, which drops "of 400" and adds the closing phrase.
    PartRecovery streamed = cut;
    streamed.declared = 0;
    PartRecovery closed = Part("ppt/slideLayouts/slideLayout10.xml", RecoveryFate::kClosed);
    closed.noted = true;
    closed.kept = 538;
    // The loss is derived, not stored: 4000 declared less 1000 before and 2500 after the gap
    // leaves 500.
    PartRecovery gap = Part("ppt/media/image2.png", RecoveryFate::kDamaged);
    gap.noted = gap.pastGap = true;
    gap.kept = 1000;
    gap.after = 2500;
    gap.declared = 4000;
    // Same sizes, but the closed fate drops "(zeros)" and reports placement instead; placed is
    // still 0 here.
    PartRecovery closedGap = gap;
    closedGap.fate = RecoveryFate::kClosed;
    PartRecovery placedGap = closedGap;
    placedGap.placed = 2000;
    // Not noted and without a reason, so the references clause directly follows the name.
    PartRecovery pruned = Part("ppt/_rels/presentation.xml.rels", RecoveryFate::kWhole);
    pruned.referencesRemoved = true;
    const struct {
        PartRecovery part;
        const char* line;
    } cases[] = {
        {cut, "  cut       shown: 100 of 400 bytes kept"},
        {streamed, "  cut       shown: 100 bytes kept, the size of the rest unknown"},
        {closed, "  closed    shown: 538 bytes decoded"},
        {pruned, "  whole     shown; references to lost parts removed"},
        {gap,
         "  damaged   shown: recovered past damage, 1000 bytes before the gap, 500 lost in it "
         "(zeros), 2500 recovered after it"},
        {closedGap,
         "  closed    shown: recovered past damage, 1000 bytes before the gap, 500 lost in it, "
         "2500 recovered after it, none placeable in the XML"},
        {placedGap,
         "  closed    shown: recovered past damage, 1000 bytes before the gap, 500 lost in it, "
         "2500 recovered after it, 2000 of them placed in the XML"},
        {Part("a", RecoveryFate::kRepaired),
         "  repaired  shown: one damaged byte found and undone, its writer's CRC-32 proves it"},
        {Part("a", RecoveryFate::kMissing), "  missing   shown"},
        {Part("a", RecoveryFate::kLeftOut), "  left out  shown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The literal "shown" proves that the line prints the caller's name and not part.name.
        EXPECT_EQ(RecoveryPartLine(c.part, "shown"), c.line);
    }
}

TEST(RecoveryLines, SentenceCountsSlidesAndGroupsWhatWasLost) {
    RecoveryReport report;
    // Slides 13 to 15 are missing, which gives 12 of 15.
    for (int i = 1; i <= 15; ++i) {
        report.parts.push_back(Part("ppt/slides/slide" + std::to_string(i) + ".xml",
                                    i <= 12 ? RecoveryFate::kWhole : RecoveryFate::kMissing));
    }
    report.parts.push_back(Part("ppt/slides/_rels/slide1.xml.rels", RecoveryFate::kWhole));
    // Under the slides folder, yet no slide: its "/_rels/" sends it to the last kind, so it
    // becomes the "1 other part" and not a fourth lost slide.
    report.parts.push_back(Part("ppt/slides/_rels/slide2.xml.rels", RecoveryFate::kLeftOut));
    // Left out and missing add up in one count, hence "2 layouts".
    report.parts.push_back(Part("ppt/slideLayouts/slideLayout1.xml", RecoveryFate::kLeftOut));
    report.parts.push_back(Part("ppt/slideLayouts/slideLayout2.xml", RecoveryFate::kMissing));
    report.parts.push_back(Part("ppt/notesMasters/notesMaster1.xml", RecoveryFate::kMissing));
    // Rebuilt is not a loss, so this leaves the count of other parts at 1.
    report.parts.push_back(Part("[Content_Types].xml", RecoveryFate::kRebuilt));
    EXPECT_EQ(RecoverySentence(report),
              "12 of 15 slides recovered; 3 slides, 2 layouts, the notes master and 1 other "
              "part could not be recovered");
}

TEST(RecoveryLines, SentenceWithoutLossesSaysSo) {
    RecoveryReport report;
    report.parts = {Part("ppt/slides/slide1.xml", RecoveryFate::kWhole),
                    Part("[Content_Types].xml", RecoveryFate::kRebuilt)};
    EXPECT_EQ(RecoverySentence(report), "Every part was recovered");
    // Cut and closed count as in part by fate alone, noted or not.
    report.parts.push_back(Part("ppt/media/a.png", RecoveryFate::kCut));
    report.parts.push_back(Part("ppt/slides/slide2.xml", RecoveryFate::kClosed));
    EXPECT_EQ(RecoverySentence(report), "Every part was recovered, 2 of them in part");
    // The prefix goes in front, so the sentence's first letter turns lower case.
    report.restoredLineEndings = true;
    EXPECT_EQ(RecoverySentence(report),
              "Restored from a line-ending conversion; every part was recovered, 2 of them in "
              "part");
}

TEST(RecoveryLines, SentenceOfAPackageWithoutSlidesCountsParts) {
    RecoveryReport report;
    // No name starts with the slides prefix, so parts are counted: 3 less 2 lost. The kinds'
    // folders all lie under "ppt/", which makes even the lost picture an "other part".
    report.parts = {Part("word/document.xml", RecoveryFate::kWhole),
                    Part("word/styles.xml", RecoveryFate::kMissing),
                    Part("word/media/a.png", RecoveryFate::kLeftOut)};
    EXPECT_EQ(RecoverySentence(report),
              "1 of 3 parts recovered; 2 other parts could not be recovered");
}

}  // namespace
}  // namespace mendora
