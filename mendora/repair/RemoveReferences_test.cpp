// RemoveReferences_test.cpp -- no content part names a relationship the repair removed
#include "RemoveReferences.h"

#include <gtest/gtest.h>

#include "CExcelFile.h"
#include "CPowerpoint.h"
#include "CWordFile.h"
#include "RecoveryReport.h"
#include "XmlWellFormed.h"
#include "testing/Workspace.h"

namespace mendora {
namespace {

using testing::Workspace;

// Small damaged packages are built in a Workspace, repaired through the file class of their
// format, and read back to compare the part's text byte for byte. Cases() holds the inputs and
// expected texts, and one test runs them all through the same steps: add the parts, write the
// salvage record, attach the file object, repair, then check the text and the recovery report. A
// target under "lost/" is never added, which is what makes its relationship one to remove. A
// second test covers a workbook that loses its only sheet.
constexpr char kR[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Builds a relationships part from id and target pairs, in the order given. The relationships
// share one type ending in "/x", so they differ in id and target alone. Values go in unescaped and
// must hold no quote, ampersand or angle bracket.
std::string Rels(const std::vector<std::pair<std::string, std::string>>& idTargets) {
    std::string text =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (const auto& [id, target] : idTargets) {
        text += "<Relationship Id=\"" + id + "\" Type=\"" + kR + "/x\" Target=\"" + target + "\"/>";
    }
    return text + "</Relationships>";
}

// One row of the table, filled by position in Cases(), so the order of the fields matters.
struct ReferenceCase {
    const char* label;
    // A function rather than an object, so that each case repairs with a fresh instance of its own
    // class.
    std::unique_ptr<COfficeFile> (*repairer)();
    const char* part;                  // the source part, beside its relationships part
    std::string before;                // its text
    std::string rels;                  // its relationships: those to "lost/..." name nothing there
    // Full part names, while the targets in `rels` are relative to the source part:
    // "../media/image6.png" from ppt/slides/slide1.xml is listed here as "ppt/media/image6.png".
    std::vector<std::string> present;  // parts that are there
    // Compared exactly, white space and line ends included.
    std::string after;                 // its text once the repair is done
};

// Gives each file class a function of the same signature, which a constructor cannot offer, so its
// address fits the `repairer` field.
template <typename T>
std::unique_ptr<COfficeFile> Make() {
    return std::make_unique<T>();
}

// "word/document.xml" becomes "word/_rels/document.xml.rels".
std::string RelationshipsOf(const std::string& part) {
    // For a name without a slash rfind gives npos, and npos + 1 wraps to 0: the folder is then
    // empty and "a.xml" becomes "_rels/a.xml.rels".
    const size_t slash = part.rfind('/');
    return part.substr(0, slash + 1) + "_rels/" + part.substr(slash + 1) + ".rels";
}

std::vector<ReferenceCase> Cases() {
    // Used for both `before` and `after`, so the two texts can differ only in what follows. The
    // \r\n at its end also shows that the repair keeps the part's line ends.
    const std::string w =
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
        "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" xmlns:r=\"" +
        std::string(kR) + "\"><w:body>\r\n";
    // Only the namespace declarations, because one case puts them on p:presentation and another on
    // p:sld.
    const std::string p =
        "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\" "
        "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
        "xmlns:p14=\"http://schemas.microsoft.com/office/powerpoint/2010/main\" xmlns:r=\"" +
        std::string(kR) + "\"";
    // The main namespace is the default one here, so elements carry no prefix and the rules must
    // find them by namespace name.
    const std::string x =
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"" +
        std::string(kR) + "\"";
    // A complete start tag, unlike the declarations above: the case appends the content and the
    // closing tag.
    const std::string xdr =
        "<xdr:wsDr "
        "xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
        "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" xmlns:r=\"" +
        std::string(kR) + "\">";
    // Most rows pair a lost target with one that is there, to show that only the lost one is cut.
    // The header reference rId10 goes with the line break and indent before it, while the footer's
    // rId11 keeps its own. Slide 257 goes from the list by rId3, and its section entry, which has
    // no r:id, by the number 257. On the slide, rId7 takes the whole p:bg and rId2 the p:pic, but
    // the blip with rId6 loses only its r:link.
    return {
        {"a document's lost header, picture and hyperlink target",
         &Make<CWordFile>,
         "word/document.xml",
         w + "<w:p><w:hyperlink r:id=\"rId5\" "
             "w:history=\"1\"><w:r><w:t>link</w:t></w:r></w:hyperlink>"
             "<w:r><w:rPr/><w:drawing><a:blip r:embed=\"rId4\"/></w:drawing></w:r></w:p>\r\n"
             "<w:sectPr>\r\n  <w:headerReference w:type=\"default\" r:id=\"rId10\"/>\r\n"
             "  <w:footerReference w:type=\"default\" "
             "r:id=\"rId11\"/>\r\n</w:sectPr></w:body></w:document>",
         Rels({{"rId10", "lost/header1.xml"},
               {"rId11", "footer1.xml"},
               {"rId4", "lost/image1.png"},
               {"rId5", "lost/other.xml"}}),
         {"word/footer1.xml"},
         w + "<w:p><w:hyperlink w:history=\"1\"><w:r><w:t>link</w:t></w:r></w:hyperlink>"
             "<w:r><w:rPr/></w:r></w:p>\r\n"
             "<w:sectPr>\r\n"
             "  <w:footerReference w:type=\"default\" "
             "r:id=\"rId11\"/>\r\n</w:sectPr></w:body></w:document>"},
        {"a presentation's lost slide in its list, custom show and section",
         &Make<CPowerpoint>,
         "ppt/presentation.xml",
         "<p:presentation " + p +
             "><p:sldIdLst><p:sldId id=\"256\" r:id=\"rId2\"/>"
             "<p:sldId id=\"257\" r:id=\"rId3\"/></p:sldIdLst>"
             "<p:custShowLst><p:custShow name=\"c\" id=\"0\"><p:sldLst><p:sld r:id=\"rId3\"/>"
             "<p:sld r:id=\"rId2\"/></p:sldLst></p:custShow></p:custShowLst>"
             "<p:extLst><p:ext uri=\"{521415D9-36F7-43E2-AB2F-B90AF26B5E84}\"><p14:sectionLst>"
             "<p14:section name=\"s\" id=\"{1}\"><p14:sldIdLst><p14:sldId id=\"257\"/>"
             "<p14:sldId id=\"256\"/></p14:sldIdLst></p14:section></p14:sectionLst></p:ext>"
             "</p:extLst></p:presentation>",
         Rels({{"rId2", "slides/slide1.xml"}, {"rId3", "lost/slide2.xml"}}),
         {"ppt/slides/slide1.xml"},
         "<p:presentation " + p +
             "><p:sldIdLst><p:sldId id=\"256\" r:id=\"rId2\"/>"
             "</p:sldIdLst>"
             "<p:custShowLst><p:custShow name=\"c\" id=\"0\"><p:sldLst>"
             "<p:sld r:id=\"rId2\"/></p:sldLst></p:custShow></p:custShowLst>"
             "<p:extLst><p:ext uri=\"{521415D9-36F7-43E2-AB2F-B90AF26B5E84}\"><p14:sectionLst>"
             "<p14:section name=\"s\" id=\"{1}\"><p14:sldIdLst>"
             "<p14:sldId id=\"256\"/></p14:sldIdLst></p14:section></p14:sectionLst></p:ext>"
             "</p:extLst></p:presentation>"},
        {"a slide's lost picture, link, background and linked image",
         &Make<CPowerpoint>,
         "ppt/slides/slide1.xml",
         "<p:sld " + p +
             "><p:cSld><p:bg><p:bgPr><a:blipFill><a:blip r:embed=\"rId7\"/></a:blipFill>"
             "</p:bgPr></p:bg><p:spTree>\r\n  <p:pic><p:blipFill><a:blip "
             "r:embed=\"rId2\"/></p:blipFill></p:pic>\r\n"
             "  <p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"t\"><a:hlinkClick "
             "r:id=\"rId3\"/></p:cNvPr></p:nvSpPr>"
             "<p:spPr><a:blipFill><a:blip r:embed=\"rId6\" "
             "r:link=\"rId4\"/></a:blipFill></p:spPr></p:sp>\r\n"
             "</p:spTree></p:cSld></p:sld>",
         Rels({{"rId2", "lost/image1.png"},
               {"rId3", "lost/slide9.xml"},
               {"rId4", "lost/linked.png"},
               {"rId6", "../media/image6.png"},
               {"rId7", "lost/image7.png"}}),
         {"ppt/media/image6.png"},
         "<p:sld " + p +
             "><p:cSld><p:spTree>\r\n"
             "  <p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"t\"></p:cNvPr></p:nvSpPr>"
             "<p:spPr><a:blipFill><a:blip r:embed=\"rId6\"/></a:blipFill></p:spPr></p:sp>\r\n"
             "</p:spTree></p:cSld></p:sld>"},
        {"a worksheet's lost drawing and hyperlink target",
         &Make<CExcelFile>,
         "xl/worksheets/sheet1.xml",
         "<worksheet " + x +
             "><sheetData/><hyperlinks><hyperlink ref=\"A1\" r:id=\"rId2\" display=\"d\"/>"
             "</hyperlinks>\n<drawing r:id=\"rId1\"/></worksheet>",
         Rels({{"rId1", "lost/drawing1.xml"}, {"rId2", "lost/x.xml"}}),
         {},
         "<worksheet " + x +
             "><sheetData/><hyperlinks><hyperlink ref=\"A1\" display=\"d\"/>"
             "</hyperlinks></worksheet>"},
        {"a sheet drawing's anchor around a lost picture",
         &Make<CExcelFile>,
         "xl/drawings/drawing1.xml",
         xdr + "<xdr:twoCellAnchor><xdr:pic><xdr:blipFill><a:blip r:embed=\"rId1\"/></xdr:blipFill>"
               "</xdr:pic><xdr:clientData/></"
               "xdr:twoCellAnchor><xdr:oneCellAnchor><xdr:pic><xdr:blipFill>"
               "<a:blip "
               "r:embed=\"rId2\"/></xdr:blipFill></xdr:pic><xdr:clientData/></xdr:oneCellAnchor></"
               "xdr:wsDr>",
         Rels({{"rId1", "lost/image1.png"}, {"rId2", "../media/image2.png"}}),
         {"xl/media/image2.png"},
         xdr + "<xdr:oneCellAnchor><xdr:pic><xdr:blipFill>"
               "<a:blip "
               "r:embed=\"rId2\"/></xdr:blipFill></xdr:pic><xdr:clientData/></xdr:oneCellAnchor></"
               "xdr:wsDr>"},
    };
}

// Pruning a damaged package's relationships leaves no reference to them: the
// element goes, or its attribute, or the picture around it, by the rules;
// every other byte of the part stays.
TEST(RemoveReferences, NoContentPartNamesARemovedRelationship) {
    for (const ReferenceCase& c : Cases()) {
        SCOPED_TRACE(c.label);
        // A new workspace for each case, so a part added for one cannot stand in for a lost part
        // of another.
        Workspace ws;
        ws.Add(c.part, c.before);
        ws.Add(RelationshipsOf(c.part), c.rels);
        // Only the targets that survive are added; those under "lost/" stay absent.
        for (const std::string& name : c.present) {
            ws.Add(name);
        }
        ws.WriteSalvageRecord("", false);  // its end is missing: damaged
        const auto file = c.repairer();
        ws.Attach(*file);
        testing::CapturedDiagnostics quiet;
        file->RepairPackage();
        EXPECT_EQ(ws.Read(c.part), c.after);
        // Also guards the table: an expected text that was itself malformed could match above but
        // would fail here.
        EXPECT_TRUE(IsWellFormedXmlText(ws.Read(c.part)));
        // The report may list several parts, so the flag gathers over all of them and counts only
        // an entry with this part's name and its referencesRemoved set.
        bool reported = false;
        for (const PartRecovery& part : BuildRecoveryReport(*file).parts) {
            reported = reported || (part.name == c.part && part.referencesRemoved);
        }
        EXPECT_TRUE(reported) << "references to lost parts removed";
    }
}

// A workbook whose every sheet is lost lists none: its main part is lost.
TEST(RemoveReferences, AWorkbookWithoutASheetLeftIsALostMainPart) {
    Workspace ws;
    // Written by hand because the type matters here: it must end in "/officeDocument" to make
    // xl/workbook.xml the main part, and Rels() would end it in "/x".
    ws.Add("_rels/.rels",
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           "<Relationship Id=\"rId1\" Type=\"" +
               std::string(kR) + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    // With one sheet and that one removed, the count of removed sheets equals the count of sheets,
    // the condition RemoveReferences reports as noSheetLeft.
    ws.Add("xl/workbook.xml",
           "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
           "xmlns:r=\"" +
               std::string(kR) +
               "\"><sheets><sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    // The target resolves to xl/worksheets/sheet1.xml, which is never added. This rId1 is separate
    // from the one in _rels/.rels, since ids belong to their own relationships part.
    ws.Add("xl/_rels/workbook.xml.rels", Rels({{"rId1", "worksheets/sheet1.xml"}}));
    ws.WriteSalvageRecord("", false);
    CExcelFile file;
    ws.Attach(file);
    testing::CapturedDiagnostics quiet;
    file.RepairPackage();
    // The workbook part is present and its XML is well formed, yet it must count as lost, because
    // no sheet is left for it to list.
    EXPECT_EQ(file.outcome.lostMainPart, "xl/workbook.xml");
    EXPECT_EQ(file.outcome.mainPart.outcome, PartOutcome::kFailed);
}

}  // namespace
}  // namespace mendora
