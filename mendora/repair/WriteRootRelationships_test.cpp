// WriteRootRelationships_test.cpp -- the rebuilt _rels/.rels names only parts that are there
#include <gtest/gtest.h>
#include <tinyxml2.h>
#include <unistd.h>

#include "CExcelFile.h"
#include "CPowerpoint.h"
#include "CWordFile.h"
#include "testing/Workspace.h"

namespace mendora {
namespace {

using testing::Workspace;

// "Id Target" of each relationship, and its type's last path segment.
std::vector<std::string> Relationships(const Workspace& ws) {
    tinyxml2::XMLDocument doc;
    std::vector<std::string> out;
    // A missing or malformed file fails the calling test here and gives an empty list, so the loop
    // below never runs on a document without a root.
    if (doc.Parse(ws.Read("_rels/.rels").c_str()) != tinyxml2::XML_SUCCESS) {
        ADD_FAILURE() << "no well-formed _rels/.rels";
        return out;
    }
    // Walks in document order, so the expected lists also fix the order in which the relationships
    // are written.
    for (auto* e = doc.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const std::string type = e->Attribute("Type");
        // For example, a type ending in "/metadata/core-properties" gives "rId2 docProps/core.xml
        // core-properties". What comes before the last slash is lost, so the Strict and the
        // Transitional officeDocument types look the same here.
        out.push_back(std::string(e->Attribute("Id")) + " " + e->Attribute("Target") + " " +
                      type.substr(type.find_last_of('/') + 1));
    }
    return out;
}

// With all three properties parts there, no row is skipped. The whole text is compared with a
// stored file, so a change to the row order (rId3, rId2, rId1, rId4), the declaration or the
// printed white space fails here.
TEST(WriteRootRelationships, FullSetInFixedOrder) {
    Workspace ws;
    ws.AddAll(
        {"docProps/app.xml", "docProps/core.xml", "docProps/custom.xml", "ppt/presentation.xml"});
    CPowerpoint file;
    ws.Attach(file);
    file.WriteRootRelationships();
    EXPECT_EQ(ws.Read("_rels/.rels"), platform::ReadWholeFile(std::string(MENDORA_TESTDATA_DIR) +
                                                              "/presentation-rels.xml"));
}

// Each Id belongs to its row and is not renumbered: with app.xml and custom.xml absent, rId2 still
// comes before rId1.
TEST(WriteRootRelationships, PropertiesPartsOnlyWhenSalvaged) {
    Workspace ws;
    ws.AddAll({"docProps/core.xml", "word/document.xml"});
    CWordFile file;
    ws.Attach(file);
    file.WriteRootRelationships();
    EXPECT_EQ(Relationships(ws),
              (std::vector<std::string>{"rId2 docProps/core.xml core-properties",
                                        "rId1 word/document.xml officeDocument"}));
}

TEST(WriteRootRelationships, CutOffPropertiesGetNoRelationship) {
    Workspace ws;
    // The part is there, so looking it up by name succeeds; it is the check of its content that
    // must drop the row.
    ws.Add("docProps/app.xml", "<Properties><Pag");
    ws.Add("docProps/core.xml");
    ws.Add("ppt/presentation.xml");
    CPowerpoint file;
    ws.Attach(file);
    file.WriteRootRelationships();
    EXPECT_EQ(Relationships(ws),
              (std::vector<std::string>{"rId2 docProps/core.xml core-properties",
                                        "rId1 ppt/presentation.xml officeDocument"}));
}

// Nothing is in the workspace, so the expected target is the workbook's usual name, not a part
// that was found.
TEST(WriteRootRelationships, MainPartIsAlwaysNamed) {
    Workspace ws;
    CExcelFile file;
    ws.Attach(file);
    file.WriteRootRelationships();
    EXPECT_EQ(Relationships(ws), (std::vector<std::string>{"rId1 xl/workbook.xml officeDocument"}))
        << "the _rels folder is created when the salvage made none";
}

TEST(WriteRootRelationships, MainPartUnderAnotherNameIsFound) {
    Workspace ws;
    ws.AddAll({"excel/_rels/workbook.xml.rels", "excel/workbook.xml",
               "ppt/_rels/presentation2.xml.rels", "ppt/presentation2.xml"});
    CExcelFile excel;
    ws.Attach(excel);
    excel.WriteRootRelationships();
    EXPECT_EQ(Relationships(ws),
              (std::vector<std::string>{"rId1 excel/workbook.xml officeDocument"}));
    // A package whose relationships name its main part is taken at its word:
    // the workbook's must go for the presentation to be looked for.
    ASSERT_EQ(::unlink((ws / "_rels/.rels").c_str()), 0);
    // Both packages' parts are still in the workspace, so the class of the file object decides
    // which main part is taken.
    CPowerpoint powerpoint;
    ws.Attach(powerpoint);
    powerpoint.WriteRootRelationships();
    EXPECT_EQ(Relationships(ws),
              (std::vector<std::string>{"rId1 ppt/presentation2.xml officeDocument"}));
}

TEST(WriteRootRelationships, AGlossaryIsNeverTheMainDocument) {
    Workspace ws;
    ws.AddAll({"word/glossary/document.xml", "word/styles.xml"});
    CWordFile file;
    // The glossary's document is the only document.xml here, so the usual name is expected
    // although no such part exists.
    ws.Attach(file);
    EXPECT_TRUE(file.WriteRootRelationships());
    EXPECT_EQ(Relationships(ws),
              (std::vector<std::string>{"rId1 word/document.xml officeDocument"}));
    ws.Add("word/main/document.xml");  // typed as the main document by the table
    // Attached again so that the added part is listed. The .rels from the first call still names
    // word/document.xml, which is not there, and that name must not win over the part that is.
    ws.Attach(file);
    EXPECT_TRUE(file.WriteRootRelationships());
    EXPECT_EQ(Relationships(ws),
              (std::vector<std::string>{"rId1 word/main/document.xml officeDocument"}));
}

TEST(WriteRootRelationships, PartsStoredInAnotherLetterCaseAreFound) {
    Workspace ws;
    ws.AddAll({"xl/WorkBook.xml", "DOCPROPS/CORE.XML"});
    CExcelFile file;
    ws.Attach(file);
    EXPECT_TRUE(file.WriteRootRelationships());
    EXPECT_EQ(Relationships(ws), (std::vector<std::string>{"rId2 DOCPROPS/CORE.XML core-properties",
                                                           "rId1 xl/WorkBook.xml officeDocument"}));
}

TEST(WriteRootRelationships, StrictPackageGetsStrictTypes) {
    Workspace ws;
    // The namespace in the main part is what marks the package as Strict; it is looked for in the
    // first 4096 bytes only.
    ws.Add("ppt/presentation.xml",
           R"(<p:presentation xmlns:p="http://purl.oclc.org/ooxml/presentationml/main"/>)");
    ws.Add("docProps/app.xml");
    CPowerpoint file;
    ws.Attach(file);
    file.WriteRootRelationships();
    // Read as raw text because the full type matters here, not just its last segment.
    const std::string rels = ws.Read("_rels/.rels");
    EXPECT_NE(rels.find("http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument"),
              std::string::npos);
    EXPECT_NE(
        rels.find("http://purl.oclc.org/ooxml/officeDocument/relationships/extendedProperties"),
        std::string::npos);
}

}  // namespace
}  // namespace mendora
