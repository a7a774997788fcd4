// PrunePartRelationships_test.cpp -- relationships to missing parts go, with the list items naming
// them
#include "PrunePartRelationships.h"

#include <gtest/gtest.h>

#include "CExcelFile.h"
#include "CPowerpoint.h"
#include "PartTarget.h"
#include "RemoveReferences.h"
#include "StrictXml.h"
#include "platform/Files.h"
#include "testing/Workspace.h"

namespace mendora {
namespace {

using testing::Workspace;

// Checks what happens to relationships whose target part is absent, and to the elements that refer
// to them. The pruning tests write a small package into a workspace, attach a file object, run the
// step and compare the bytes read back, so a change outside the intended cut shows up. One test
// goes through the whole package repair, where a salvage record decides whether pruning happens.
// The last needs no package and checks target resolution directly.
const std::string kRelsHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships "
    "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
// Ends in a slash, so Rel needs only the last segment, such as "slide".
const std::string kType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// The text in `more` goes in raw right after the closing quote of Target, so it must begin with a
// space. Nothing is escaped.
std::string Rel(const std::string& id, const std::string& type, const std::string& target,
                const std::string& more = "") {
    return "<Relationship Id=\"" + id + "\" Type=\"" + kType + type + "\" Target=\"" + target +
           "\"" + more + "/>";
}

// Stops inside the open p:sldIdLst, so kPresentationTail has to follow. The CRLF line ends and the
// indentation would not survive parsing and printing, which lets a byte comparison tell a cut from
// a rewrite.
const std::string kPresentationHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<p:presentation "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\">"
    "<p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/></p:sldMasterIdLst>"
    "<p:notesMasterIdLst><p:notesMasterId r:id=\"rId9\"/></p:notesMasterIdLst>"
    "<p:sldIdLst>\r\n  <p:sldId id=\"256\" r:id=\"rId2\"/>";
// Kept apart so that a test can leave it out of the expected text. The line break and indent in
// front belong to the item and are expected to go with it.
const std::string kSlide3 = "\r\n  <p:sldId id=\"258\" r:id=\"rId3\"/>";
const std::string kPresentationTail =
    "\r\n  <p:sldId id=\"257\" r:id=\"rId4\"/></p:sldIdLst>"
    "<p:sldSz cx=\"12192000\" cy=\"6858000\"/></p:presentation>";

// Covers three outcomes in one part: a missing target (rId3, rId9), a target that differs from its
// part only in case (rId4), and exact matches that stay.
TEST(PartRelationships, MissingSlideLosesItsRelationshipAndItsListItem) {
    Workspace ws;
    ws.Add("ppt/presentation.xml", kPresentationHead + kSlide3 + kPresentationTail);
    ws.Add("ppt/_rels/presentation.xml.rels",
           kRelsHead + Rel("rId1", "slideMaster", "slideMasters/slideMaster1.xml") +
               Rel("rId2", "slide", "slides/slide1.xml") +
               Rel("rId3", "slide", "slides/slide3.xml") +
               Rel("rId4", "slide", "Slides/SLIDE2.xml") +
               Rel("rId9", "notesMaster", "notesMasters/notesMaster1.xml") + "</Relationships>");
    // slide3.xml and notesMaster1.xml are left out on purpose; slide2.xml is stored in lower case
    // while rId4 names "Slides/SLIDE2.xml".
    ws.AddAll(
        {"ppt/slideMasters/slideMaster1.xml", "ppt/slides/slide1.xml", "ppt/slides/slide2.xml"});
    CPowerpoint file;
    ws.Attach(file);
    const PartRelationshipsOutcome outcome = PrunePartRelationships(file);

    const std::string rels = ws.Read("ppt/_rels/presentation.xml.rels");
    EXPECT_EQ(rels.find("rId3"), std::string::npos) << rels;
    EXPECT_EQ(rels.find("rId9"), std::string::npos) << rels;
    // An exact match keeps its relative target even though the part around it is rewritten; only
    // the repointed one becomes absolute.
    EXPECT_NE(rels.find("Target=\"slides/slide1.xml\""), std::string::npos) << rels;
    EXPECT_NE(rels.find("Target=\"/ppt/slides/slide2.xml\""), std::string::npos)
        << "pointed at the part's actual name: " << rels;
    // The search text ends in " r" so that it finds the item and not the p:notesMasterIdLst before
    // it. The emptied list element itself stays in the expected text.
    EXPECT_EQ(ws.Read("ppt/presentation.xml"),
              std::string(kPresentationHead)
                      .replace(kPresentationHead.find("<p:notesMasterId r"),
                               std::string("<p:notesMasterId r:id=\"rId9\"/>").size(), "") +
                  kPresentationTail)
        << "only the items whose relationship went are cut out";
    EXPECT_TRUE(IsStrictXmlFile(ws / "ppt/presentation.xml"));
    EXPECT_EQ(outcome.trimmed, std::vector<std::string>{"ppt/presentation.xml"});
}

// Writers leave dangling relationships (Target="NULL", a part never written)
// that readers open: in a package the damage did not reach they stay byte for
// byte. Once the salvage record shows damage, relationships to missing parts go.
// A package found whole keeps the dangling relationships its writer left; a
// cut anywhere (an entry cut, the package's end missing, an entry its
// directory lists not found, no record to prove anything) is damage.
TEST(PartRelationships, PrunedOnlyWhenTheDamageReachedThePackage) {
    const struct {
        const char* label;
        // An empty string still writes a record, one with no damage lines; only nullptr leaves the
        // record out.
        const char* more;  // record lines beyond the whole files; nullptr: no record
        bool endFound;
        bool pruned;
    } cases[] = {
        {"salvaged whole", "", true, false},
        {"an entry cut", "cut 2/9 - ppt/media/image1.png\n", true, true},
        {"the end missing", "", false, true},
        {"an entry the directory lists not found", "absent 0/40 - ppt/media/image2.png\n", true,
         true},
        {"no record", nullptr, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Workspace ws;
        // "NULL" resolves to ppt/slides/NULL, which does not exist, so rId1 dangles. rId2 resolves
        // to a part that is present and must survive in every case.
        const std::string rels = kRelsHead + Rel("rId1", "image", "NULL") +
                                 Rel("rId2", "slideLayout", "../slideLayouts/slideLayout1.xml") +
                                 "</Relationships>";
        ws.Add("ppt/slides/_rels/slide1.xml.rels", rels);
        ws.AddAll(
            {"ppt/slides/slide1.xml", "ppt/slideLayouts/slideLayout1.xml", "ppt/media/image1.png"});
        if (c.more != nullptr) {
            ws.WriteSalvageRecord(c.more, c.endFound);
        }
        CPowerpoint file;
        ws.Attach(file);
        testing::CapturedDiagnostics quiet;
        // Runs the full repair because PrunePartRelationships itself does not look at the damage;
        // called directly, it would prune in the undamaged case too.
        file.RepairPackage();
        const std::string after = ws.Read("ppt/slides/_rels/slide1.xml.rels");
        // Works in both directions: the bytes must be identical when pruning is not expected and
        // different when it is.
        EXPECT_EQ(after == rels, !c.pruned) << after;
        EXPECT_NE(after.find("slideLayout1.xml"), std::string::npos) << after;
    }
}

// A localSheetId is a zero-based position in the sheet list. With B at index 1 gone, the name
// scoped to it goes too, A keeps 0, C moves from 2 to 1, and the name without a scope stays.
TEST(PartRelationships, WorkbookLosesTheMissingSheetAndRenumbersScopedNames) {
    const std::string head =
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<bookViews><workbookView activeTab=\"2\" firstSheet=\"1\"/></bookViews><sheets>";
    Workspace ws;
    ws.Add("xl/workbook.xml",
           head +
               "<sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/>"
               "<sheet name=\"B\" sheetId=\"2\" r:id=\"rId2\"/>"
               "<sheet name=\"C\" sheetId=\"3\" r:id=\"rId3\"/></sheets><definedNames>"
               "<definedName name=\"a\" localSheetId=\"0\">A!$A$1</definedName>"
               "<definedName name=\"b\" localSheetId=\"1\">B!$A$1</definedName>"
               "<definedName name=\"c\" localSheetId = '2'>C!$A$1</definedName>"
               "<definedName name=\"g\">A!$B$2</definedName></definedNames></workbook>");
    ws.Add("xl/_rels/workbook.xml.rels",
           kRelsHead + Rel("rId1", "worksheet", "worksheets/sheet1.xml") +
               Rel("rId2", "worksheet", "worksheets/sheet2.xml") +
               Rel("rId3", "worksheet", "/xl/worksheets/sheet3.xml") + "</Relationships>");
    // sheet2.xml is not added, so rId2 is the one relationship without a part.
    ws.AddAll({"xl/worksheets/sheet1.xml", "xl/worksheets/sheet3.xml"});
    CExcelFile file;
    ws.Attach(file);
    PrunePartRelationships(file);
    // activeTab follows C from 2 to 1. firstSheet pointed at B and stays 1, which is now C. The
    // closing tag is left off because the slice of head joined on below begins with it.
    const std::string viewsAfter = "<bookViews><workbookView activeTab=\"1\" firstSheet=\"1\"/>";
    // The odd spacing and single quotes in "localSheetId = '2'" come back with only the digit
    // changed, so the number is edited in place.
    EXPECT_EQ(ws.Read("xl/workbook.xml"),
              head.substr(0, head.find("<bookViews>")) + viewsAfter +
                  head.substr(head.find("</bookViews>")) +
                  "<sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/>"
                  "<sheet name=\"C\" sheetId=\"3\" r:id=\"rId3\"/></sheets><definedNames>"
                  "<definedName name=\"a\" localSheetId=\"0\">A!$A$1</definedName>"
                  "<definedName name=\"c\" localSheetId = '1'>C!$A$1</definedName>"
                  "<definedName name=\"g\">A!$B$2</definedName></definedNames></workbook>");
    EXPECT_EQ(ws.Read("xl/_rels/workbook.xml.rels").find("rId2"), std::string::npos);
}

TEST(PartRelationships, ExternalAndPresentTargetsStay) {
    // rId3 would resolve to a missing part if its TargetMode were ignored. rId1 needs "%20"
    // decoded to match "image 1.png", and rId5 climbs to the package root and passes through media
    // twice to reach the same file.
    const std::string rels =
        kRelsHead + Rel("rId1", "image", "../media/image%201.png") +
        Rel("rId2", "hyperlink", "https://example.org/gone", " TargetMode=\"External\"") +
        Rel("rId3", "hyperlink", "missing.pptx", " TargetMode=\"External\"") +
        Rel("rId4", "slideLayout", "/ppt/slideLayouts/slideLayout1.xml") +
        Rel("rId5", "image", "../../ppt/media/../media/image%201.png") + "</Relationships>";
    Workspace ws;
    ws.Add("ppt/slides/slide1.xml", "<p:sld xmlns:p=\"urn:p\"/>");
    ws.Add("ppt/slides/_rels/slide1.xml.rels", rels);
    ws.AddAll({"ppt/media/image 1.png", "ppt/slideLayouts/slideLayout1.xml"});
    CPowerpoint file;
    ws.Attach(file);
    const PartRelationshipsOutcome outcome = PrunePartRelationships(file);
    // With nothing to remove or repoint, the part is not written back, so even its formatting is
    // untouched.
    EXPECT_EQ(ws.Read("ppt/slides/_rels/slide1.xml.rels"), rels) << "byte for byte";
    EXPECT_TRUE(outcome.pruned.empty());
    EXPECT_TRUE(outcome.repointed.empty());
}

// From "ppt/slides/", "../../../x.xml" climbs one level more than there is; the extra step is
// dropped and gives "x.xml". A target with a scheme, or one that is only a fragment, gives an
// empty string because it names no part.
TEST(PartRelationships, ResolvesTargetsAsReadersDo) {
    struct Case {
        const char* folder;
        const char* target;
        const char* part;
    } cases[] = {
        {"ppt/slides/", "../media/a.png", "ppt/media/a.png"},
        {"ppt/slides/", "/ppt/media/a.png", "ppt/media/a.png"},
        {"ppt/", "slides/slide%201.xml#frag", "ppt/slides/slide 1.xml"},
        {"ppt/slides/", "../../../x.xml", "x.xml"},
        {"ppt/", "./slides/./s.xml", "ppt/slides/s.xml"},
        {"ppt/", "http://example.org/a", ""},
        {"ppt/", "#slide3", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResolvePartTarget(c.folder, c.target), c.part) << c.folder << c.target;
    }
    // The reverse direction: a bare "#" would start a fragment, so it becomes "%23", and the
    // leading slash makes the target independent of the source folder.
    EXPECT_EQ(TargetForPart("ppt/media/image 1#.png"), "/ppt/media/image%201%23.png");
}

}  // namespace
}  // namespace mendora
