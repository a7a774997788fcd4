// RecoveryReport_test.cpp -- every part of a damaged package gets the fate the repair gave it
#include "RecoveryReport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>

#include "CExcelFile.h"
#include "CPowerpoint.h"
#include "XmlWellFormed.h"
#include "plexarc/testing/DocumentText.h"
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

namespace mendora {
namespace {

std::string FateOf(const RecoveryReport& report, const std::string& name,
                   std::string* reason = nullptr) {
    for (const PartRecovery& part : report.parts) {
        if (part.name == name) {
            if (reason != nullptr) {
                *reason = part.reason;
            }
            return RecoveryFateName(part.fate);
        }
    }
    return "<not reported>";
}

// Every entry the salvage met and did not write is left out with its reason;
// every part the directory names that the salvage did not find is missing,
// and the only slide, lost, leaves no list item naming it.
TEST(RecoveryReport, EveryLossTheRecordTellsIsReported) {
    Workspace ws;
    ws.Add("_rels/.rels", testing::kDeckRootRels);
    ws.Add("ppt/presentation.xml",
           "<p:presentation xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
           "<p:sldIdLst><p:sldId id=\"256\" r:id=\"rId2\"/></p:sldIdLst></p:presentation>");
    ws.Add("ppt/_rels/presentation.xml.rels",
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
           "relationships/slide\" Target=\"slides/slide1.xml\"/></Relationships>");
    ws.WriteSalvageRecord(
        Workspace::RecordLine("absent", 0, 300, "12345678", "ppt/slides/slide1.xml") +
        Workspace::RecordLine("absent", 0, 50, "-", "docProps/thumbnail.jpeg") +
        Workspace::RecordLine("refused", 0, 10, "-", "a\x01.xml") +
        Workspace::RecordLine("budget", 0, 10, "-", "deep/x.xml") +
        Workspace::RecordLine("outside", 0, 10, "-", "../x.xml") +
        Workspace::RecordLine("name-cut", 0, 0, "-", "ppt/sl") +
        Workspace::RecordLine("reserved", 0, 5, "-", ".plexarc-salvage"));
    CPowerpoint file;
    ws.Attach(file);
    testing::CapturedDiagnostics quiet;
    file.RepairPackage();
    EXPECT_EQ(ws.Read("ppt/presentation.xml").find("sldId "), std::string::npos)
        << ws.Read("ppt/presentation.xml");
    const RecoveryReport report = BuildRecoveryReport(file);
    const struct {
        const char* name;
        const char* fate;
        const char* reason;  // a word the reason must hold
    } expected[] = {
        {"ppt/slides/slide1.xml", "missing", "directory"},
        {"docProps/thumbnail.jpeg", "missing", "directory"},
        {"a\x01.xml", "left out", "refused"},
        {"deep/x.xml", "left out", "folders"},
        {"../x.xml", "left out", "outside"},
        {"ppt/sl", "left out", "past the end"},
        {"ppt/presentation.xml", "whole", ""},
        {".plexarc-salvage", "<not reported>", ""},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        std::string reason;
        EXPECT_EQ(FateOf(report, e.name, &reason), e.fate);
        EXPECT_NE(reason.find(e.reason), std::string::npos) << reason;
    }
}

// Damage inside deflated parts: a zeroed block in a media part leaves the
// tail decoded past it (damaged, with the bytes before, lost and after); in
// an XML part the mend keeps what stands before it (closed); one changed
// byte the writer's CRC proves undone comes back as its writer's (repaired).
TEST(RecoveryReport, PartsRecoveredPastDamageOrRepaired) {
    const std::string text = plexarc::testing::DocumentText(1200);
    const std::string packed = plexarc::testing::Deflate(text);
    std::string zeroed = packed;
    std::fill_n(zeroed.begin() + long(packed.size() / 3), 4096, '\0');
    const std::string changed = plexarc::testing::ChangeOneByte(packed, text.size());
    ASSERT_TRUE(changed != packed) << "no change of one byte that zlib fails on";
    ZipBytes zip;
    zip.File("_rels/.rels", testing::kDeckRootRels);
    zip.File("ppt/presentation.xml",
             "<p:presentation "
             "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"/>");
    zip.File("ppt/media/image1.bin", text).Data(zeroed);
    zip.File("ppt/notes.xml", text).Data(zeroed);
    zip.File("ppt/media/image2.bin", text).Data(changed);
    Workspace ws;
    const auto file = testing::SalvageAndRepair(ws, zip.Bytes());
    ASSERT_NE(file, nullptr);
    const RecoveryReport report = BuildRecoveryReport(*file);
    EXPECT_EQ(FateOf(report, "ppt/media/image1.bin"), "damaged");
    EXPECT_EQ(FateOf(report, "ppt/notes.xml"), "closed");
    EXPECT_EQ(FateOf(report, "ppt/media/image2.bin"), "repaired");
    EXPECT_EQ(ws.Read("ppt/media/image2.bin"), text);
    for (const PartRecovery& part : report.parts) {
        if (part.name == "ppt/media/image1.bin" || part.name == "ppt/notes.xml") {
            SCOPED_TRACE(part.name);
            EXPECT_TRUE(part.pastGap);
            EXPECT_GT(part.kept, 0u);
            EXPECT_GT(part.after, 0u);
            EXPECT_EQ(part.declared, text.size());
        }
    }
    // The XML part is mended to what stands before the gap, closed.
    const std::string notes = ws.Read("ppt/notes.xml");
    EXPECT_TRUE(notes.ends_with("</w:body></w:document>")) << notes.substr(notes.size() - 200);
    EXPECT_GT(notes.size(), 1000u);
    EXPECT_EQ(notes.find('\0'), std::string::npos);
    const std::string media = ws.Read("ppt/media/image1.bin");
    ASSERT_EQ(media.size(), text.size());
    for (size_t i = 0; i < media.size(); ++i) {
        if (media[i] != '\0') {
            ASSERT_EQ(media[i], text[i]) << "a byte not the writer's kept at " << i;
        }
    }
}

// A writer that starts its dictionary afresh now and then (a full flush, as
// word processors do between blocks): past the gap, the text after the flush
// point is the writer's again, and the mend puts its paragraphs back under
// the body; each one it keeps is whole, and the report counts what it placed.
TEST(RecoveryReport, ParagraphsAfterTheGapArePlacedBackInTheXml) {
    const std::string text = plexarc::testing::DocumentText(2400);
    const size_t flushAt = text.size() * 2 / 3;
    std::string packed = plexarc::testing::DeflateFlushedAt(text, {flushAt}, Z_FULL_FLUSH);
    // About where the dictionary starts afresh (the text before it, flushed).
    const size_t flushByte =
        plexarc::testing::DeflateFlushedAt(text.substr(0, flushAt), {flushAt}, Z_FULL_FLUSH).size();
    ASSERT_GT(flushByte, 6000u);
    std::fill_n(packed.begin() + long(flushByte - 5000), 4096, '\0');
    ZipBytes zip;
    zip.File("_rels/.rels", testing::kDeckRootRels);
    zip.File("ppt/presentation.xml",
             "<p:presentation "
             "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"/>");
    zip.File("ppt/notes.xml", text).Data(packed);
    Workspace ws;
    const auto file = testing::SalvageAndRepair(ws, zip.Bytes());
    ASSERT_NE(file, nullptr);
    const RecoveryReport report = BuildRecoveryReport(*file);
    const auto notes =
        std::find_if(report.parts.begin(), report.parts.end(),
                     [](const PartRecovery& p) { return p.name == "ppt/notes.xml"; });
    ASSERT_NE(notes, report.parts.end());
    EXPECT_EQ(RecoveryFateName(notes->fate), std::string("closed"));
    EXPECT_GT(notes->placed, (text.size() - flushAt) * 9 / 10);
    EXPECT_LE(notes->placed, notes->after);
    const std::string mended = ws.Read("ppt/notes.xml");
    EXPECT_TRUE(IsWellFormedXmlText(mended));
    // The last paragraphs are there, and every paragraph kept is the writer's
    // but the one the gap cut short.
    const size_t last = text.rfind("<w:p>");
    EXPECT_NE(mended.find(text.substr(last, text.size() - last)), std::string::npos);
    size_t paragraphs = 0, notTheWriters = 0;
    for (size_t at = mended.find("<w:p>"); at != std::string::npos;
         at = mended.find("<w:p>", at + 1)) {
        const size_t end = mended.find("</w:p>", at);
        ASSERT_NE(end, std::string::npos);
        notTheWriters += text.find(mended.substr(at, end + 6 - at)) == std::string::npos;
        ++paragraphs;
    }
    EXPECT_LE(notTheWriters, 1u);
    EXPECT_GT(paragraphs, 2400u / 3);
}

// A package sent as text (every line feed written as CR LF) is restored and
// its parts salvaged whole; the report says it was restored, and the repair
// does not take it for a sound package.
TEST(RecoveryReport, PackageRestoredFromALineEndingConversion) {
    const std::string text = plexarc::testing::DocumentText(200);
    ZipBytes zip;
    zip.File("_rels/.rels", testing::kDeckRootRels);
    zip.File("ppt/presentation.xml",
             "<p:presentation "
             "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"/>\n");
    zip.File("ppt/notes.xml", text + "\n");
    std::string converted;
    for (const char c : zip.Bytes()) {
        converted += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    Workspace ws;
    const auto file = testing::SalvageAndRepair(ws, converted);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->outcome.salvage.restoredLineEndings);
    // Every entry proven by its CRC and the directory where the end says:
    // nothing of the package is damaged, and its writer's dangling
    // relationships stay as they were.
    EXPECT_FALSE(file->outcome.salvage.Damaged());
    const RecoveryReport report = BuildRecoveryReport(*file);
    EXPECT_TRUE(report.restoredLineEndings);
    EXPECT_EQ(FateOf(report, "ppt/notes.xml"), "whole");
    EXPECT_EQ(ws.Read("ppt/notes.xml"), text + "\n");
}

// Without the salvage's record nothing is proved whole.
TEST(RecoveryReport, WithoutTheRecordNothingIsWhole) {
    Workspace ws;
    ws.Add("_rels/.rels", testing::kDeckRootRels);
    ws.Add(
        "ppt/presentation.xml",
        "<p:presentation xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"/>");
    CPowerpoint file;
    ws.Attach(file);
    testing::CapturedDiagnostics quiet;
    file.RepairPackage();
    const RecoveryReport report = BuildRecoveryReport(file);
    EXPECT_EQ(FateOf(report, "_rels/.rels"), "unverified");
    EXPECT_EQ(FateOf(report, "ppt/presentation.xml"), "unverified");
    EXPECT_EQ(report.Totals().byFate[size_t(RecoveryFate::kWhole)], 0u);
}

// "Whole" is a claim about the copy's bytes: each part is looked up in the
// packed copy's central directory.
TEST(RecoveryReport, IsHeldAgainstWhatTheCopyHolds) {
    const std::string a = "<a/>", b = "picture bytes", e = "<e/>";
    ZipBytes copy;
    copy.File("a.xml", a);
    copy.File("b.png", b + "!").Stored();
    copy.File("d.xml", "<d/>");
    copy.File("e.xml", e);
    copy.Folder("f/");
    Workspace ws;
    ws.Add("copy.pptx", copy.Bytes());

    RecoveryReport report;
    const auto whole = [](const char* name, std::optional<uint32_t> crc) {
        PartRecovery part{name, RecoveryFate::kWhole};
        part.writerCrc = crc;
        return part;
    };
    report.parts = {whole("a.xml", plexarc::testing::Crc(a)),
                    whole("b.png", plexarc::testing::Crc(b)),
                    whole("c.xml", plexarc::testing::Crc("<c/>")),
                    PartRecovery{"e.xml", RecoveryFate::kMissing},
                    PartRecovery{"g.xml", RecoveryFate::kLeftOut}};
    ASSERT_TRUE(CheckReportAgainstCopy(&report, ws / "copy.pptx"));
    const struct {
        const char* name;
        const char* fate;
    } expected[] = {
        {"a.xml", "whole"},       {"b.png", "damaged"},    {"c.xml", "left out"},
        {"d.xml", "unverified"},  {"e.xml", "unverified"}, {"g.xml", "left out"},
        {"f/", "<not reported>"},
    };
    for (const auto& x : expected) {
        EXPECT_EQ(FateOf(report, x.name), x.fate) << x.name;
    }
    EXPECT_FALSE(CheckReportAgainstCopy(&report, ws / "no-such-copy.pptx"));
}

// A workbook cut after its relationships but before the workbook itself: the
// rebuild writes those relationships afresh, and what the old ones named that
// the damage took is still reported missing.
TEST(RecoveryReport, WhatALostMainPartsRelationshipsNamedIsMissing) {
    Workspace ws;
    ws.Add("_rels/.rels",
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
           "2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    ws.Add("xl/_rels/workbook.xml.rels",
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
           "2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
           "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
           "2006/relationships/worksheet\" Target=\"worksheets/sheet2.xml\"/>"
           "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
           "2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>"
           "<Relationship Id=\"rId4\" Type=\"http://example.com/x\" "
           "Target=\"http://example.com/\" TargetMode=\"External\"/></Relationships>");
    ws.Add("xl/worksheets/sheet1.xml",
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<sheetData/></worksheet>");
    ws.WriteSalvageRecord("");
    CExcelFile file;
    ws.Attach(file);
    testing::CapturedDiagnostics quiet;
    file.RepairPackage();
    const RecoveryReport report = BuildRecoveryReport(file);
    EXPECT_EQ(FateOf(report, "xl/workbook.xml"), "rebuilt");
    EXPECT_EQ(FateOf(report, "xl/_rels/workbook.xml.rels"), "rebuilt");
    EXPECT_EQ(FateOf(report, "xl/worksheets/sheet1.xml"), "whole");
    EXPECT_EQ(FateOf(report, "xl/worksheets/sheet2.xml"), "missing");
    EXPECT_EQ(FateOf(report, "xl/sharedStrings.xml"), "missing");
}

}  // namespace
}  // namespace mendora
