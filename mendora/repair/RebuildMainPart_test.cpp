// RebuildMainPart_test.cpp -- a lost main part is rebuilt from what it lists, or reported lost
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <map>

#include "AppSheetNames.h"
#include "CExcelFile.h"
#include "CPowerpoint.h"
#include "CWordFile.h"
#include "StrictXml.h"
#include "testing/Workspace.h"

namespace mendora {
namespace {

using testing::Workspace;

// Smallest transitional worksheet. Its root namespace is the one thing that sets it apart from
// kStrictSheet, so a test that swaps the two shows whether the rebuild takes its dialect from the
// sheets.
constexpr char kSheet[] =
    R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData/></worksheet>)";
constexpr char kStrictSheet[] =
    R"(<worksheet xmlns="http://purl.oclc.org/ooxml/spreadsheetml/main"><sheetData/></worksheet>)";

// Extended properties naming `headings` (heading, count) over `titles`.
std::string App(const std::vector<std::pair<std::string, std::string>>& headings,
                const std::vector<std::string>& titles) {
    // The size attribute stays 4 whatever `headings` holds: one heading writes two variants, three
    // write six. Cases of both kinds still expect names, so the reader under test has to go by the
    // items. Headings and titles go in unescaped, so a caller passes XML text, such as "Summary
    // &amp; notes" for a name holding an ampersand.
    std::string text =
        R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties" xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes"><HeadingPairs><vt:vector size="4" baseType="variant">)";
    for (const auto& [heading, count] : headings) {
        // A heading and its count are two variants side by side. The count is text, not a number,
        // so that a case can pass "x" or a value too large for 64 bits.
        text += "<vt:variant><vt:lpstr>" + heading + "</vt:lpstr></vt:variant><vt:variant><vt:i4>" +
                count + "</vt:i4></vt:variant>";
    }
    text += R"(</vt:vector></HeadingPairs><TitlesOfParts><vt:vector baseType="lpstr">)";
    for (const std::string& title : titles) {
        text += "<vt:lpstr>" + title + "</vt:lpstr>";
    }
    return text + "</vt:vector></TitlesOfParts></Properties>";
}

// Id -> "type-last-segment target" of a relationships part.
std::map<std::string, std::string> Relationships(const std::string& text) {
    // A Type ending in "/relationships/worksheet" with Target "worksheets/sheet1.xml" becomes
    // "worksheet worksheets/sheet1.xml", which reads the same for the transitional and the strict
    // type. Two relationships with one Id collapse into a single entry, so a count of the map also
    // catches repeated Ids.
    tinyxml2::XMLDocument doc;
    std::map<std::string, std::string> out;
    // ADD_FAILURE marks the test failed without stopping it; the empty map then makes the items
    // looked up in it show as "<no relationship>".
    if (doc.Parse(text.c_str()) != tinyxml2::XML_SUCCESS) {
        ADD_FAILURE() << "not well-formed: " << text;
        return out;
    }
    for (auto* e = doc.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const std::string type = e->Attribute("Type");
        out[e->Attribute("Id")] =
            type.substr(type.find_last_of('/') + 1) + " " + e->Attribute("Target");
    }
    return out;
}

// Each item of the main part's list `list`: its attribute `key` (if any), then
// the relationship it names.
std::vector<std::string> Listed(const Workspace& ws, const std::string& main,
                                const std::string& rels, const char* list, const char* key) {
    tinyxml2::XMLDocument doc;
    // Checked before the tinyxml2 parse and separately from it, so a main part that tinyxml2
    // accepts still fails the test when the strict check refuses it.
    EXPECT_TRUE(IsStrictXmlFile(ws / main)) << ws.Read(main);
    if (doc.Parse(ws.Read(main).c_str()) != tinyxml2::XML_SUCCESS) {
        return {"<not well-formed>"};
    }
    // Items are resolved through the relationships part, so the expected strings depend on the
    // target reached and not on which Ids the rebuild hands out.
    const auto relationships = Relationships(ws.Read(rels));
    std::vector<std::string> out;
    const auto* e = doc.RootElement()->FirstChildElement(list);
    // A main part without the list gives an empty vector, which then fails the caller's
    // comparison, instead of a null dereference.
    for (e = e ? e->FirstChildElement() : nullptr; e; e = e->NextSiblingElement()) {
        // With a null `key`, or an item lacking the attribute, the entry keeps its leading space:
        // the notes master is expected as " notesMaster notesMasters/notesMaster1.xml".
        const char* value = key ? e->Attribute(key) : nullptr;
        const auto rel = relationships.find(e->Attribute("r:id"));
        out.push_back(std::string(value ? value : "") + " " +
                      (rel == relationships.end() ? "<no relationship>" : rel->second));
    }
    return out;
}

// One damaged package: the parts that survive, by name and text, and the sheet list the rebuilt
// workbook must hold. xl/workbook.xml is left out of `parts`, since its absence is what sets off
// the rebuild.
struct WorkbookCase {
    const char* label;
    std::vector<std::pair<std::string, std::string>> parts;
    std::vector<std::string> sheets;  // "name type target" in workbook order
};
// gtest finds this overload by argument-dependent lookup and prints the label for a case instead
// of its raw bytes.
void PrintTo(const WorkbookCase& c, std::ostream* os) {
    *os << c.label;
}

// The plain TEST cases further down reuse this name. They do not clash with the fixture, because
// gtest registers the parameterized ones under "Table/LostWorkbook".
class LostWorkbook : public ::testing::TestWithParam<WorkbookCase> {};

TEST_P(LostWorkbook, IsRebuiltFromItsSheets) {
    Workspace ws;
    for (const auto& [name, text] : GetParam().parts) {
        ws.Add(name, text);
    }
    // Two parts that a workbook relates to but does not list as sheets. They must come back as
    // relationships, which the last check of this test looks for.
    ws.Add("xl/styles.xml");
    ws.Add("xl/theme/theme1.xml");
    CExcelFile file;
    ws.Attach(file);
    file.RepairPackage();
    EXPECT_EQ(file.mainPartReport.outcome, PartOutcome::kRebuilt) << file.mainPartReport.error;
    EXPECT_EQ(file.lostMainPart, "");
    EXPECT_EQ(Listed(ws, "xl/workbook.xml", "xl/_rels/workbook.xml.rels", "sheets", "name"),
              GetParam().sheets);
    // The bookkeeping parts, rebuilt after it, name and type the rebuilt part.
    EXPECT_NE(ws.Read("_rels/.rels").find("Target=\"xl/workbook.xml\""), std::string::npos);
    EXPECT_NE(ws.Read("[Content_Types].xml")
                  .find("<Override PartName=\"/xl/workbook.xml\" "
                        "ContentType=\"application/vnd.openxmlformats-officedocument."
                        "spreadsheetml.sheet.main+xml\"/>"),
              std::string::npos)
        << ws.Read("[Content_Types].xml");
    // What remains after the sheets are taken out must be exactly the two companions. The map
    // iterates by Id as text, so the expected order also needs the Id of the styles to sort before
    // that of the theme.
    const auto rels = Relationships(ws.Read("xl/_rels/workbook.xml.rels"));
    std::vector<std::string> others;
    for (const auto& [id, rel] : rels) {
        if (!rel.starts_with("worksheet") && !rel.starts_with("chartsheet")) {
            others.push_back(rel);
        }
    }
    EXPECT_EQ(others, (std::vector<std::string>{"styles styles.xml", "theme theme/theme1.xml"}));
}

// sheet10 sorts before sheet2 as text but after it as a number, which tells the two orders apart.
const std::string kSheet1 = "xl/worksheets/sheet1.xml", kSheet2 = "xl/worksheets/sheet2.xml",
                  kSheet10 = "xl/worksheets/sheet10.xml";

// Names are taken all or not at all: one name for two sheets, or "a/b" beside a valid "c", leaves
// both sheets with default names. Default names count positions, so sheet10.xml in third place
// becomes "Sheet3". With headings Charts 1, Worksheets 1, the worksheet's name starts at the
// second title, "Costs". "sheet1" clashes with "Sheet1" because case does not count, hence
// "Chart1". The twenty-digit number is treated as no number, and such sheets follow in text order.
// The cut at 200 characters falls before the first heading.
INSTANTIATE_TEST_SUITE_P(
    Table, LostWorkbook,
    ::testing::Values(
        WorkbookCase{
            "names from the extended properties",
            {{kSheet2, kSheet},
             {kSheet1, kSheet},
             {"docProps/app.xml", App({{"Worksheets", "2"}}, {"Data", "Summary &amp; notes"})}},
            {"Data worksheet worksheets/sheet1.xml",
             "Summary & notes worksheet worksheets/sheet2.xml"}},
        WorkbookCase{
            "without extended properties, by number",
            {{kSheet10, kSheet}, {kSheet2, kSheet}, {kSheet1, kSheet}},
            {"Sheet1 worksheet worksheets/sheet1.xml", "Sheet2 worksheet worksheets/sheet2.xml",
             "Sheet3 worksheet worksheets/sheet10.xml"}},
        WorkbookCase{
            "names after other headings, chart sheets after worksheets",
            {{kSheet1, kSheet},
             {"xl/chartsheets/sheet1.xml", "<chartsheet/>"},
             {"docProps/app.xml", App({{"Charts", "1"}, {"Worksheets", "1"}, {"Named Ranges", "1"}},
                                      {"Graph", "Costs", "Print_Area"})}},
            {"Costs worksheet worksheets/sheet1.xml", "Graph chartsheet chartsheets/sheet1.xml"}},
        WorkbookCase{
            "more sheets than the properties name",
            {{kSheet1, kSheet},
             {kSheet2, kSheet},
             {"docProps/app.xml", App({{"Worksheets", "1"}}, {"Only"})}},
            {"Sheet1 worksheet worksheets/sheet1.xml", "Sheet2 worksheet worksheets/sheet2.xml"}},
        WorkbookCase{
            "a name no sheet may have, or names repeated",
            {{kSheet1, kSheet},
             {kSheet2, kSheet},
             {"docProps/app.xml", App({{"Worksheets", "2"}}, {"a/b", "c"})}},
            {"Sheet1 worksheet worksheets/sheet1.xml", "Sheet2 worksheet worksheets/sheet2.xml"}},
        WorkbookCase{
            "a given name taken by a default one gives way",
            {{kSheet1, kSheet},
             {"xl/chartsheets/sheet1.xml", "<chartsheet/>"},
             {"docProps/app.xml", App({{"Charts", "1"}}, {"sheet1"})}},
            {"Sheet1 worksheet worksheets/sheet1.xml", "Chart1 chartsheet chartsheets/sheet1.xml"}},
        WorkbookCase{
            "sheets whose names carry no usable number, after the numbered ones",
            {{"xl/worksheets/sheetX.xml", kSheet},
             {"xl/worksheets/sheet99999999999999999999.xml", kSheet},
             {"xl/worksheets/data.xml", kSheet},
             {kSheet2, kSheet}},
            {"Sheet1 worksheet worksheets/sheet2.xml", "Sheet2 worksheet worksheets/data.xml",
             "Sheet3 worksheet worksheets/sheet99999999999999999999.xml",
             "Sheet4 worksheet worksheets/sheetX.xml"}},
        WorkbookCase{"a cut extended properties part",
                     {{kSheet1, kSheet},
                      {"docProps/app.xml", App({{"Worksheets", "1"}}, {"Kept"}).substr(0, 200)}},
                     {"Sheet1 worksheet worksheets/sheet1.xml"}}));

// A sheet listed under a name the tables do not type is typed as a sheet.
TEST(LostWorkbook, ASheetWithoutANumberIsTypedAsTheSheetItIs) {
    Workspace ws;
    ws.Add("xl/worksheets/data.xml", kSheet);
    CExcelFile file;
    ws.Attach(file);
    testing::CapturedDiagnostics quiet;
    file.RepairPackage();
    EXPECT_NE(ws.Read("[Content_Types].xml")
                  .find("<Override PartName=\"/xl/worksheets/data.xml\" "
                        "ContentType=\"application/vnd.openxmlformats-officedocument."
                        "spreadsheetml.worksheet+xml\"/>"),
              std::string::npos)
        << ws.Read("[Content_Types].xml");
}

// The workbook's namespace and its relationship types have to belong to the same dialect as the
// sheets, so both are checked.
TEST(LostWorkbook, StrictSheetsGetAStrictWorkbook) {
    Workspace ws;
    ws.Add("xl/worksheets/sheet1.xml", kStrictSheet);
    // Brings in a relationship that is not to a sheet, to show that the strict types are used for
    // companions too.
    ws.Add("xl/sharedStrings.xml");
    CExcelFile file;
    ws.Attach(file);
    file.RepairPackage();
    const std::string workbook = ws.Read("xl/workbook.xml");
    EXPECT_NE(workbook.find("xmlns=\"http://purl.oclc.org/ooxml/spreadsheetml/main\""),
              std::string::npos)
        << workbook;
    const std::string rels = ws.Read("xl/_rels/workbook.xml.rels");
    EXPECT_NE(rels.find("http://purl.oclc.org/ooxml/officeDocument/relationships/worksheet"),
              std::string::npos);
    EXPECT_NE(rels.find("http://purl.oclc.org/ooxml/officeDocument/relationships/sharedStrings"),
              std::string::npos);
    // Looks for transitional relationship types only. The namespace of the relationships part
    // itself lies under "/package/" in both dialects and does not match this text.
    EXPECT_EQ(rels.find("schemas.openxmlformats.org/officeDocument"), std::string::npos) << rels;
}

// Both placeholders start at 457200 and are 8229600 wide, so their centre is 4572000, half of a
// 9144000 slide. The layout ids 2147483649 and 2147483650 leave 2147483648 free for the first
// master and push the second to 2147483651.
constexpr char kMaster[] =
    R"(<p:sldMaster xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><p:cSld><p:spTree>)"
    R"(<p:sp><p:nvSpPr><p:cNvPr id="2" name="Title"/><p:cNvSpPr/><p:nvPr><p:ph type="title"/></p:nvPr></p:nvSpPr><p:spPr><a:xfrm><a:off x="457200" y="274638"/><a:ext cx="8229600" cy="1143000"/></a:xfrm></p:spPr></p:sp>)"
    R"(<p:sp><p:nvSpPr><p:cNvPr id="3" name="Text"/><p:cNvSpPr/><p:nvPr><p:ph type="body" idx="1"/></p:nvPr></p:nvSpPr><p:spPr><a:xfrm><a:off x="457200" y="1600200"/><a:ext cx="8229600" cy="4525963"/></a:xfrm></p:spPr></p:sp>)"
    R"(</p:spTree></p:cSld><p:sldLayoutIdLst><p:sldLayoutId id="2147483649" r:id="rId1"/><p:sldLayoutId id="2147483650" r:id="rId2"/></p:sldLayoutIdLst></p:sldMaster>)";
// The slide image is 4572000 by 3429000, which is 4:3. Its centre at 1143000 + 2286000 = 3429000
// is half of the 6858000 notes width.
constexpr char kNotesMaster[] =
    R"(<p:notesMaster xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"><p:cSld><p:spTree>)"
    R"(<p:sp><p:nvSpPr><p:cNvPr id="3" name="Slide Image"/><p:cNvSpPr/><p:nvPr><p:ph type="sldImg" idx="2"/></p:nvPr></p:nvSpPr><p:spPr><a:xfrm><a:off x="1143000" y="685800"/><a:ext cx="4572000" cy="3429000"/></a:xfrm></p:spPr></p:sp>)"
    R"(</p:spTree></p:cSld></p:notesMaster>)";
constexpr char kSlide[] =
    R"(<p:sld xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"><p:cSld><p:spTree/></p:cSld></p:sld>)";

TEST(LostPresentation, IsRebuiltFromItsSlidesAndMasters) {
    Workspace ws;
    // Added out of order, so the 1, 2, 3 order expected below has to come from the numbers in the
    // names.
    ws.Add("ppt/slides/slide3.xml", kSlide);
    ws.Add("ppt/slides/slide1.xml", kSlide);
    ws.Add("ppt/slides/slide2.xml", kSlide);
    // Lies below ppt/slides/ as well, but must not be listed as a slide.
    ws.Add("ppt/slides/_rels/slide1.xml.rels", "<Relationships/>");
    ws.Add("ppt/slideMasters/slideMaster1.xml", kMaster);
    ws.Add("ppt/slideMasters/slideMaster2.xml", kMaster);
    ws.Add("ppt/notesMasters/notesMaster1.xml", kNotesMaster);
    ws.Add("ppt/theme/theme1.xml");
    ws.Add("ppt/presProps.xml");
    CPowerpoint file;
    ws.Attach(file);
    file.RepairPackage();
    EXPECT_EQ(file.mainPartReport.outcome, PartOutcome::kRebuilt) << file.mainPartReport.error;
    const std::string main = "ppt/presentation.xml", rels = "ppt/_rels/presentation.xml.rels";
    // Slide ids count up from 256, the lowest value the schema allows.
    EXPECT_EQ(
        Listed(ws, main, rels, "p:sldIdLst", "id"),
        (std::vector<std::string>{"256 slide slides/slide1.xml", "257 slide slides/slide2.xml",
                                  "258 slide slides/slide3.xml"}));
    // Master ids share one range with the layout ids the masters hold.
    EXPECT_EQ(Listed(ws, main, rels, "p:sldMasterIdLst", "id"),
              (std::vector<std::string>{"2147483648 slideMaster slideMasters/slideMaster1.xml",
                                        "2147483651 slideMaster slideMasters/slideMaster2.xml"}));
    EXPECT_EQ(Listed(ws, main, rels, "p:notesMasterIdLst", nullptr),
              (std::vector<std::string>{" notesMaster notesMasters/notesMaster1.xml"}));
    const std::string text = ws.Read(main);
    // A 4:3 master (title and body centred on 9144000) and a 4:3 notes slide image.
    EXPECT_NE(text.find(R"(<p:sldSz cx="9144000" cy="6858000"/>)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"(<p:notesSz cx="6858000" cy="9144000"/>)"), std::string::npos);
    const auto relationships = Relationships(ws.Read(rels));
    size_t companions = 0;
    for (const auto& [id, rel] : relationships) {
        // Each relationship adds 1 when it is one of the two companions, and the total must be 2.
        companions += rel == "theme theme/theme1.xml" || rel == "presProps presProps.xml";
    }
    EXPECT_EQ(companions, 2u);
    // Three slides, two slide masters, one notes master, the theme and the presentation properties
    // make 8; a relationship too many or a repeated Id would change the count.
    EXPECT_EQ(relationships.size(), 8u);
    EXPECT_NE(ws.Read("[Content_Types].xml").find("/ppt/presentation.xml"), std::string::npos);
}

TEST(LostPresentation, SlideSizeFromTheMastersThatSurvive) {
    std::string wideNotes = kNotesMaster;
    // 4572000 * 9 / 16 = 2571750. The height must stay in kNotesMaster as written: if find()
    // missed it, replace() would throw.
    wideNotes.replace(wideNotes.find("3429000"), 7, "2571750");  // 16:9
    // An empty master or notes master means the part is not added. A master without placeholders
    // gives no hint, and the size is then 16:9. In the third case the body ends at 1600200 +
    // 4525963 = 6126163, below the 5143500 height that 16:9 gives a 9144000 wide slide, so 4:3 is
    // the one that fits. The fourth shows that the slide master outweighs the notes master.
    struct Case {
        std::string master, notesMaster, size;
    } cases[] = {
        {"<p:sldMaster/>", "", R"(cx="12192000" cy="6858000")"},
        {"", wideNotes, R"(cx="12192000" cy="6858000")"},
        {kMaster, "", R"(cx="9144000" cy="6858000")"},  // 16:9 would cut the body off
        // A notes master left 16:9 while the slides are 4:3.
        {kMaster, wideNotes, R"(cx="9144000" cy="6858000")"},
    };
    for (const Case& c : cases) {
        // A new workspace for each case, so a master from the case before cannot influence the
        // size.
        Workspace ws;
        ws.Add("ppt/slides/slide1.xml", kSlide);
        if (!c.master.empty()) {
            ws.Add("ppt/slideMasters/slideMaster1.xml", c.master);
        }
        if (!c.notesMaster.empty()) {
            ws.Add("ppt/notesMasters/notesMaster1.xml", c.notesMaster);
        }
        CPowerpoint file;
        ws.Attach(file);
        file.RepairPackage();
        EXPECT_NE(ws.Read("ppt/presentation.xml").find("<p:sldSz " + c.size + "/>"),
                  std::string::npos)
            << c.master.substr(0, 20) << " / " << c.notesMaster.substr(0, 20) << "\n"
            << ws.Read("ppt/presentation.xml");
    }
}

struct LostCase {
    const char* label;
    // A factory and not an object: gtest copies its parameters, which a unique_ptr member would
    // not allow, and each run needs a file of its own.
    std::function<std::unique_ptr<COfficeFile>()> make;
    std::vector<std::string> parts;
    std::string lost;  // "" when the main part is there
};
void PrintTo(const LostCase& c, std::ostream* os) {
    *os << c.label;
}

class MainPartOutcome : public ::testing::TestWithParam<LostCase> {};

// Covers the two outcomes that write no main part: it was there and is kept, or it is lost with
// nothing to rebuild it from.
TEST_P(MainPartOutcome, IsReportedAndNothingIsMadeUp) {
    Workspace ws;
    ws.AddAll(GetParam().parts);
    const auto file = GetParam().make();
    ws.Attach(*file);
    file->RepairPackage();
    EXPECT_EQ(file->lostMainPart, GetParam().lost);
    if (GetParam().lost.empty()) {
        EXPECT_EQ(file->mainPartReport.outcome, PartOutcome::kKept);
    } else {
        EXPECT_EQ(file->mainPartReport.outcome, PartOutcome::kFailed);
        // The error must open with the part's name, as the texts built in RebuildLostMainPart do;
        // what follows differs by format.
        EXPECT_TRUE(file->mainPartReport.error.starts_with(GetParam().lost + " is lost"))
            << file->mainPartReport.error;
        // Read gives "<missing>" for a file that is not there, so this shows that a failed rebuild
        // leaves no main part behind.
        EXPECT_EQ(ws.Read(GetParam().lost), "<missing>");
    }
    // Both names are checked in all cases, the kept ones included: a main part that is there must
    // not get a relationships part written for it.
    for (const char* made : {"xl/_rels/workbook.xml.rels", "ppt/_rels/presentation.xml.rels"}) {
        EXPECT_EQ(ws.Read(made), "<missing>") << made;
    }
}

// Lets the table name a file type as `Make<CWordFile>`; the result converts to a pointer to the
// base class that LostCase::make returns.
template <typename T>
std::unique_ptr<COfficeFile> Make() {
    return std::make_unique<T>();
}

// Slide masters and a theme do not save a presentation that has no slide. "XL/Workbook.xml" counts
// as the main part despite its case. The kept workbook and presentation come with a sheet or a
// slide, so a needless rebuild would have material to work from and would show up as kRebuilt.
INSTANTIATE_TEST_SUITE_P(
    Table, MainPartOutcome,
    ::testing::Values(
        LostCase{"document",
                 Make<CWordFile>,
                 {"word/styles.xml", "docProps/core.xml"},
                 "word/document.xml"},
        LostCase{"workbook without sheets", Make<CExcelFile>, {"xl/styles.xml"}, "xl/workbook.xml"},
        LostCase{"presentation without slides",
                 Make<CPowerpoint>,
                 {"ppt/slideMasters/slideMaster1.xml", "ppt/theme/theme1.xml"},
                 "ppt/presentation.xml"},
        LostCase{"document there", Make<CWordFile>, {"word/document.xml"}, ""},
        LostCase{"workbook there in another case",
                 Make<CExcelFile>,
                 {"XL/Workbook.xml", "xl/worksheets/sheet1.xml"},
                 ""},
        LostCase{"presentation there",
                 Make<CPowerpoint>,
                 {"ppt/presentation.xml", "ppt/slides/slide1.xml"},
                 ""}));

// When the counts and titles disagree the answer is empty, not a partial list.
// 18446744073709551617 is 2^64 + 1: wrapped to 64 bits it would read as 1 and wrongly agree with
// the single title.
TEST(AppSheetNames, ReadsOnlyVectorsThatAgree) {
    Workspace ws;
    struct Case {
        std::string text;
        std::vector<std::string> names;
    } cases[] = {
        {App({{"Worksheets", "2"}}, {"A", "B"}), {"A", "B"}},
        {App({{"Worksheets", "3"}}, {"A", "B"}), {}},  // counts run past the titles
        {App({{"Worksheets", "x"}}, {"A"}), {}},       // a count that is no number
        {App({{"Worksheets", "18446744073709551617"}}, {"A"}), {}},
        {App({{"Charts", "1"}}, {"A"}), {}},                  // no worksheet heading
        {"<Properties><HeadingPairs>", {}},                   // cut
        {"<!DOCTYPE x [<!ENTITY a 'b'>]><Properties/>", {}},  // refused, never expanded
    };
    for (const Case& c : cases) {
        // The cases share one file name, so each Add has to replace the text of the round before.
        ws.Add("app.xml", c.text);
        EXPECT_EQ(AppSheetNames(ws / "app.xml", "Worksheets"), c.names) << c.text;
    }
}

// The length limit is 31: the alphabet plus "012345" makes 32 characters and is refused, plus
// "01234" makes 31 and passes. An apostrophe is allowed inside a name, as in "it's", while
// "'quoted'" with one at both ends is refused. An ampersand is valid here, because escaping
// belongs to the XML and not to the name.
TEST(AppSheetNames, SheetNameRules) {
    for (const char* bad :
         {"", "a:b", "a[1]", "what?", "'quoted'", "\t", "abcdefghijklmnopqrstuvwxyz012345"}) {
        EXPECT_FALSE(IsValidSheetName(bad)) << bad;
    }
    for (const char* good :
         {"Sheet1", "Kosten & Erträge", "abcdefghijklmnopqrstuvwxyz01234", "it's"}) {
        EXPECT_TRUE(IsValidSheetName(good)) << good;
    }
}

}  // namespace
}  // namespace mendora
