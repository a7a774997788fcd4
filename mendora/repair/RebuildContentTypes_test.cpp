// RebuildContentTypes_test.cpp -- the rebuilt [Content_Types].xml, whole and by rule
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <map>
#include <memory>
#include <tuple>

#include "CExcelFile.h"
#include "CPowerpoint.h"
#include "CWordFile.h"
#include "PartIndex.h"
#include "testing/Workspace.h"

namespace mendora {
namespace {

using testing::CapturedDiagnostics;
using testing::Workspace;

// A golden file that cannot be read yields a placeholder no rebuilt XML can equal, so the
// comparison fails with a readable hint.
std::string Golden(const std::string& name) {
    return platform::ReadWholeFile(std::string(MENDORA_TESTDATA_DIR) + "/" + name)
        .value_or("<no golden>");
}

// The rebuilt file's elements as "Default ext type" / "Override part type" lines.
std::vector<std::string> Elements(const Workspace& ws) {
    tinyxml2::XMLDocument doc;
    std::vector<std::string> out;
    if (doc.Parse(ws.Read("[Content_Types].xml").c_str()) != tinyxml2::XML_SUCCESS) {
        // ADD_FAILURE records the failure and goes on; an ASSERT could not be used here, because
        // it needs a function returning void. The caller then compares against an empty list.
        ADD_FAILURE() << "rebuilt file is not well-formed";
        return out;
    }
    for (auto* e = doc.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const char* key =
            e->Attribute(std::string(e->Name()) == "Default" ? "Extension" : "PartName");
        const char* type = e->Attribute("ContentType");
        // Attribute gives null for an absent attribute, and a null pointer must not reach a string
        // concatenation. The placeholders keep such an element visible in the list, and
        // EachProfileReportsInItsOwnWay searches for the one that marks a lost type.
        out.push_back(std::string(e->Name()) + " " + (key ? key : "?") + " " +
                      (type ? type : "<NO TYPE>"));
    }
    return out;
}

// The two fixed Defaults are added when the rebuild is constructed, before any part is typed, so
// expected lists open with them in this order.
constexpr const char* kFixedRels =
    "Default rels application/vnd.openxmlformats-package.relationships+xml";
constexpr const char* kFixedXml = "Default xml application/xml";

// The worked example of each format: the whole file, compared with its golden copy.
struct WorkedExample {
    // Name below the test data folder; PrintTo also shows it as the name of the case.
    const char* golden;
    // A plain function pointer keeps the struct copyable, which the parameter table needs, and
    // lets each case build a repairer of its own.
    std::unique_ptr<COfficeFile> (*repairer)();
    // Paths relative to the workspace root.
    std::vector<std::string> parts;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// WorkedExample. Without it a failing case is shown as raw bytes.
void PrintTo(const WorkedExample& e, std::ostream* os) {
    *os << e.golden;
}

// Gives each repairer class a function of the same signature, so that all of them fit the repairer
// field; the unique_ptr converts to the base class on return.
template <typename Repairer>
std::unique_ptr<COfficeFile> Make() {
    return std::make_unique<Repairer>();
}

class WorkedExamples : public ::testing::TestWithParam<WorkedExample> {};

// Compares the whole text, so element order, declaration and whitespace count as well as the
// types.
TEST_P(WorkedExamples, RebuildTheGoldenFile) {
    const WorkedExample& e = GetParam();
    Workspace ws;
    ws.AddAll(e.parts);
    const auto file = e.repairer();
    // Attach follows the adding of files, since the rebuild types just the names in partList.
    ws.Attach(*file);
    file->RebuildContentTypes();
    EXPECT_EQ(ws.Read("[Content_Types].xml"), Golden(e.golden));
}

// The paths mix parts that add no element (the list itself and the relationship parts), pictures
// sharing one Default, and ".bin" parts that each need an Override. The workbook row has two
// ".bin" parts of different kinds, which a single Default could not tell apart.
INSTANTIATE_TEST_SUITE_P(
    Table, WorkedExamples,
    ::testing::Values(WorkedExample{"presentation-content-types.xml",
                                    Make<CPowerpoint>,
                                    {"[Content_Types].xml", "_rels/.rels", "docProps/app.xml",
                                     "ppt/media/image1.png", "ppt/media/image2.png",
                                     "ppt/presentation.xml"}},
                      WorkedExample{"document-content-types.xml",
                                    Make<CWordFile>,
                                    {"[Content_Types].xml", "_rels/.rels", "docProps/app.xml",
                                     "word/document.xml", "word/embeddings/oleObject1.bin",
                                     "word/media/image1.png", "word/media/image2.png",
                                     "word/_rels/document.xml.rels"}},
                      WorkedExample{"workbook-content-types.xml",
                                    Make<CExcelFile>,
                                    {"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml",
                                     "xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml",
                                     "xl/printerSettings/printerSettings1.bin",
                                     "xl/embeddings/oleObject1.bin", "xl/media/image1.jpg"}}));

// With no parts to type, the final check has nothing to look up and the list is still written.
TEST(RebuildContentTypes, EmptyWorkspaceGivesTheTwoFixedDefaults) {
    Workspace ws;
    CPowerpoint file;
    ws.Attach(file);
    file.RebuildContentTypes();
    EXPECT_EQ(Elements(ws), (std::vector<std::string>{kFixedRels, kFixedXml}));
}

// Defaults are keyed by lower-cased extension: image2.PNG finds "png" already there and adds
// nothing. "jpeg" and "jpg" are different keys, so both appear although their type is the same.
TEST(RebuildContentTypes, OneDefaultPerExtensionWhateverTheLetterCase) {
    Workspace ws;
    ws.AddAll({"ppt/media/image1.png", "ppt/media/image2.PNG", "ppt/media/image3.jpeg",
               "ppt/media/image4.jpg", "ppt/media/image5.JPG"});
    CPowerpoint file;
    ws.Attach(file);
    file.RebuildContentTypes();
    EXPECT_EQ(Elements(ws),
              (std::vector<std::string>{kFixedRels, kFixedXml, "Default png image/png",
                                        "Default jpeg image/jpeg", "Default jpg image/jpeg"}));
}

TEST(RebuildContentTypes, EveryBinaryPartGetsItsOwnType) {
    // The hex escape ends at "P", which is not a hex digit. These eight bytes are the PNG
    // signature, which the rebuild recognises in a ".bin" part below a media folder.
    std::string png = "\x89PNG\r\n\x1a\n";
    Workspace ws;
    ws.Add("ppt/activeX/activeX1.bin");
    ws.Add("ppt/activeX/activeX1.xml");
    ws.Add("ppt/embeddings/oleObject1.bin");
    ws.Add("ppt/media/image1.bin", png + "rest");
    ws.Add("ppt/printerSettings/printerSettings1.bin");
    ws.Add("ppt/vbaProject.bin");
    CPowerpoint file;
    ws.Attach(file);
    file.RebuildContentTypes();
    EXPECT_EQ(Elements(ws),
              (std::vector<std::string>{
                  kFixedRels, kFixedXml,
                  "Override /ppt/activeX/activeX1.bin application/vnd.ms-office.activeX",
                  "Override /ppt/activeX/activeX1.xml application/vnd.ms-office.activeX+xml",
                  "Override /ppt/embeddings/oleObject1.bin "
                  "application/vnd.openxmlformats-officedocument.oleObject",
                  "Override /ppt/media/image1.bin image/png",
                  "Override /ppt/printerSettings/printerSettings1.bin "
                  "application/vnd.openxmlformats-officedocument.presentationml.printerSettings",
                  "Override /ppt/vbaProject.bin application/vnd.ms-office.vbaProject"}));
}

// Expected elements and messages follow the byte order of the names, not the order of adding:
// "Thumbs.db" comes first because capitals sort before small letters. The unknown XML part adds no
// element, as the fixed "xml" Default covers it, and image1.big.png counts by its last dot alone.
TEST(RebuildContentTypes, UnknownPartsAreReportedAndLeftToTheirExtension) {
    Workspace ws;
    ws.AddAll({"Thumbs.db", "ppt/Thumbs.db", "ppt/unknown/part1.xml", "docProps/thumbnail.jpeg",
               "ppt/media/media1.mp4", "ppt/slides/_rels/slide1.xml.rels",
               "ppt/media/image1.big.png"});
    CPowerpoint file;
    ws.Attach(file);
    // Must exist before the rebuild runs, or the messages would not be caught.
    CapturedDiagnostics diagnostics;
    file.RebuildContentTypes();
    EXPECT_EQ(Elements(ws),
              (std::vector<std::string>{kFixedRels, kFixedXml, "Default db image/db",
                                        "Default jpeg image/jpeg", "Default png image/png",
                                        "Default mp4 video/mp4"}))
        << "a top-level Thumbs.db is packed, so it is typed too (quietly)";
    // The jpeg under docProps is reported and yet typed: no table row matches it, so it falls
    // through to the Default of its extension. The text after each colon belongs to the profile
    // and is compared letter for letter.
    EXPECT_EQ(diagnostics.Text(),
              "/docProps/thumbnail.jpeg: unknow partname\n/ppt/Thumbs.db: unknow partname\n"
              "/ppt/unknown/part1.xml: unknow partname\n")
        << "each names its part and ends its line";
}

// The same three names go through two profiles. They differ in what they report, but neither may
// leave an element without a type.
TEST(RebuildContentTypes, EachProfileReportsInItsOwnWay) {
    for (const bool word : {true, false}) {
        Workspace ws;
        ws.AddAll({"word/vbaData2.xml", "word/vmlDrawing1.vml", "xl/chartsheets/custom/x.xml"});
        CapturedDiagnostics diagnostics;
        if (word) {
            CWordFile file;
            ws.Attach(file);
            file.RebuildContentTypes();
            EXPECT_EQ(diagnostics.Text(),
                      "/word/vbaData2.xml: unknow context type.\n"
                      "/word/vmlDrawing1.vml: unknow context type.\n"
                      "/xl/chartsheets/custom/x.xml: unknow context type.\n");
        } else {
            CExcelFile file;
            ws.Attach(file);
            file.RebuildContentTypes();
            EXPECT_EQ(diagnostics.Text(), "") << "the workbook profile reports nothing";
        }
        for (const std::string& e : Elements(ws)) {
            EXPECT_EQ(e.find("<NO TYPE>"), std::string::npos) << e;
        }
    }
}

// The last dot of "ppt/v1.0" would make "0" its extension, and "0" is one a Default may name. Only
// the test for a regular file keeps a Default for it out of the list.
TEST(RebuildContentTypes, FoldersWithDotsAreNotParts) {
    Workspace ws;
    ws.Add("ppt/v1.0/slide.xml");
    CPowerpoint file;
    ws.Attach(file);
    // Fatal, because the insertion below proves something only if the list held no folders before.
    ASSERT_EQ(testing::Utf8(file.partList), (std::vector<std::string>{"ppt/v1.0/slide.xml"}));
    // The scan lists no folders; a list that names them must not type them.
    file.partList.insert(file.partList.begin(), {u"ppt", u"ppt/v1.0"});
    CapturedDiagnostics diagnostics;
    file.RebuildContentTypes();
    EXPECT_EQ(Elements(ws), (std::vector<std::string>{kFixedRels, kFixedXml}));
}

// For each file the packer will pack: the content types a reader finds for it
// (its Overrides, compared without case, else the Default of its extension).
std::map<std::string, std::vector<std::string>> EffectiveTypes(const Workspace& ws,
                                                               const COfficeFile& file) {
    tinyxml2::XMLDocument doc;
    std::map<std::string, std::vector<std::string>> types;
    if (doc.Parse(ws.Read("[Content_Types].xml").c_str()) != tinyxml2::XML_SUCCESS) {
        ADD_FAILURE() << "rebuilt file is not well-formed";
        return types;
    }
    // Multimaps keep repeated entries: Overrides for "/a.xml" and "/A.XML" land under one key and
    // give the part two types, which a map or set would hide.
    std::multimap<std::string, std::string> defaults, overrides;
    for (auto* e = doc.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const bool isDefault = std::string(e->Name()) == "Default";
        const char* key = e->Attribute(isDefault ? "Extension" : "PartName");
        const char* type = e->Attribute("ContentType");
        // Does not stop the function on failure, so the line below still has to guard against
        // null.
        EXPECT_TRUE(key && *key && type && *type) << "an incomplete " << e->Name();
        (isDefault ? defaults : overrides).emplace(LowerAscii(key ? key : ""), type ? type : "");
    }
    for (const std::string& name : testing::Utf8(file.partList)) {
        if (name == "[Content_Types].xml") {
            continue;
        }
        // An Override wins; Defaults are consulted only when none names the part.
        auto [first, last] = overrides.equal_range(LowerAscii("/" + name));
        if (first == last) {
            // A dot counts only after the last slash. In "ppt.d/media/image2" the dot is at 3 and
            // the last slash at 11, so the part has no extension and looks up the empty key, which
            // no complete Default has.
            const size_t slash = name.rfind('/'), dot = name.rfind('.');
            const bool hasExtension =
                dot != std::string::npos && (slash == std::string::npos || dot > slash);
            std::tie(first, last) =
                defaults.equal_range(hasExtension ? LowerAscii(name.substr(dot + 1)) : "");
        }
        for (auto it = first; it != last; ++it) {
            types[name].push_back(it->second);
        }
        // Gives a part without any type an empty entry, so that it shows up as a count of zero
        // instead of vanishing from the map.
        types.try_emplace(name);
    }
    return types;
}

// Collects the awkward names: no extension, a dot only in a folder, an extension no Default may
// carry, and one extension in two letter cases.
TEST(RebuildContentTypes, EveryPackedFileHasExactlyOneType) {
    const std::string png = "\x89PNG\r\n\x1a\nrest";
    Workspace ws;
    ws.Add("ppt.d/media/image2", png);  // a keyword name whose only dot is in a folder
    ws.Add("ppt/embeddings/package");
    ws.Add("Thumbs.db");
    ws.Add("docProps/custom");
    ws.Add("ppt/media/image3.p g");  // no Default may name "p g"
    // Typed before image5.png, so the Default is spelled "PNG"; the later part finds it under the
    // lower-cased key.
    ws.Add("ppt/media/image4.PNG", png);
    ws.Add("ppt/media/image5.png", png);
    ws.Add("ppt/presentation.xml");
    ws.Add("ppt/slides/_rels/slide1.xml.rels");
    CPowerpoint file;
    ws.Attach(file);
    CapturedDiagnostics quiet;
    EXPECT_TRUE(file.RebuildContentTypes());
    const auto types = EffectiveTypes(ws, file);
    // The sizes agree because partList was filled before the rebuild wrote [Content_Types].xml,
    // the one name EffectiveTypes leaves out.
    EXPECT_EQ(types.size(), file.partList.size());
    for (const auto& [name, found] : types) {
        EXPECT_EQ(found.size(), 1u) << name;
    }
    // No Default can reach a name without an extension, so the Override takes its type from the
    // first bytes; docProps/custom has no picture signature and falls back to plain bytes.
    EXPECT_EQ(types.at("ppt.d/media/image2"), std::vector<std::string>{"image/png"});
    EXPECT_EQ(types.at("docProps/custom"), std::vector<std::string>{"application/octet-stream"});
    EXPECT_EQ(ws.Read("[Content_Types].xml").find(R"(Extension="")"), std::string::npos);
}

// XML cannot carry control characters or bytes that are not UTF-8; a salvaged
// part whose name holds them is typed through a percent-encoded Override, and
// the list stays well-formed instead of failing the repair.
TEST(RebuildContentTypes, NamesXmlCannotHoldArePercentEncoded) {
    Workspace ws;
    ws.Add("ppt/media/bad\x01name");
    // A lone E9 is not UTF-8 and is held in the name as U+DCE9; taking off DC00 gives back the
    // byte, written "%E9". 7F is valid UTF-8 but a control character, hence "%7F".
    ws.Add("ppt/media/caf\xE9\x7F");
    ws.Add("ppt/media/gr\xC3\xBC\xC3\x9F");  // UTF-8 stays as it is
    ws.Add("ppt/presentation.xml");
    CPowerpoint file;
    ws.Attach(file);
    CapturedDiagnostics quiet;
    std::string err;
    // Fatal, with the reason printed: the checks below read the written file, which means nothing
    // after a failed rebuild.
    ASSERT_TRUE(file.RebuildContentTypes(&err)) << err;
    const std::string text = ws.Read("[Content_Types].xml");
    // These names have no extension, so each needs an Override; a part typed by a Default would
    // not have its name in the text at all.
    EXPECT_NE(text.find(R"(PartName="/ppt/media/bad%01name")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"(PartName="/ppt/media/caf%E9%7F")"), std::string::npos) << text;
    EXPECT_NE(text.find("PartName=\"/ppt/media/gr\xC3\xBC\xC3\x9F\""), std::string::npos) << text;
}

// No relationship names either twin, so both reach the adding of Overrides, where the second meets
// the same lower-cased key and is dropped. The lookup ignores case too, so both names find the one
// that remains.
TEST(RebuildContentTypes, StoredNamesDifferingOnlyInCaseGetOneOverride) {
    Workspace ws;
    ws.AddAll({"ppt/slides/slide1.xml", "ppt/slides/SLIDE1.XML"});
    CPowerpoint file;
    ws.Attach(file);
    EXPECT_TRUE(file.RebuildContentTypes());
    for (const auto& [name, found] : EffectiveTypes(ws, file)) {
        EXPECT_EQ(found.size(), 1u) << name;
    }
}

// Of twins, the Override names the one a relationship names, whichever is
// listed first.
TEST(RebuildContentTypes, TheTwinARelationshipNamesGetsTheOverride) {
    // Both choices are tried because one of the twins is necessarily listed first; a rule that
    // simply kept the first would pass one round and fail the other.
    for (const char* named : {"slide1.xml", "Slide1.xml"}) {
        SCOPED_TRACE(named);
        Workspace ws;
        ws.AddAll({"ppt/slides/slide1.xml", "ppt/slides/Slide1.xml", "ppt/presentation.xml"});
        // A target is resolved against the folder above "_rels", here "ppt/", so
        // "slides/slide1.xml" becomes "ppt/slides/slide1.xml", the stored name.
        ws.Add("ppt/_rels/presentation.xml.rels",
               std::string("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                           "relationships\"><Relationship Id=\"rId2\" Type=\"http://"
                           "schemas.openxmlformats.org/officeDocument/2006/relationships/slide\" "
                           "Target=\"slides/") +
                   named + "\"/></Relationships>");
        CPowerpoint file;
        ws.Attach(file);
        EXPECT_TRUE(file.RebuildContentTypes());
        const std::string types = ws.Read("[Content_Types].xml");
        EXPECT_NE(types.find(std::string("PartName=\"/ppt/slides/") + named + "\""),
                  std::string::npos)
            << types;
        // The first letter of the named twin picks the other one. The search respects case, so it
        // can tell the two apart.
        EXPECT_EQ(types.find(std::string("PartName=\"/ppt/slides/") +
                             (named[0] == 's' ? "Slide1.xml" : "slide1.xml") + "\""),
                  std::string::npos)
            << types;
    }
}

// The list is searched for a VBA project before any part is typed, so the presentation gets the
// macro-enabled type although it is listed ahead of vbaProject.bin.
TEST(RebuildContentTypes, MacroEnabledMainPartWhenTheVbaProjectIsThere) {
    Workspace ws;
    ws.AddAll({"ppt/presentation.xml", "ppt/vbaProject.bin"});
    CPowerpoint file;
    ws.Attach(file);
    file.RebuildContentTypes();
    // Index 2 is the first element after the two fixed Defaults.
    EXPECT_EQ(Elements(ws)[2],
              "Override /ppt/presentation.xml "
              "application/vnd.ms-powerpoint.presentation.macroEnabled.main+xml");
}

}  // namespace
}  // namespace mendora
