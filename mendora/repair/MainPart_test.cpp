// MainPart_test.cpp -- the main part is the one the package names, not the usual name
#include "MainPart.h"

#include <gtest/gtest.h>

#include "CExcelFile.h"
#include "CPowerpoint.h"
#include "CWordFile.h"
#include "RecoveryReport.h"
#include "testing/Workspace.h"

namespace mendora {
namespace {

using testing::Workspace;

// Lays out small unpacked packages in a Workspace, runs a repairer over them and checks which part
// it took for the main one. MainRelationship and Types write the two bookkeeping parts that can
// name a main part. Each test adds its parts, writes the salvage record, attaches the repairer and
// only then calls RepairPackage; the outcome fields and the files are read after that. The first
// test leaves nothing out, the second has no content types, and the third has no main part either.
constexpr char kRelsHead[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";

// The target goes in as given, unescaped. "/word/document2.xml" and "word/document2.xml" name the
// same part here, since package relationships resolve from the package root; the first test uses
// the former, the others the latter.
std::string MainRelationship(const std::string& type, const std::string& target) {
    return std::string(kRelsHead) + R"(<Relationship Id="rId1" Type=")" + type + R"(" Target=")" +
           target + R"("/></Relationships>)";
}

constexpr char kTransitional[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
// Strict packages use another URI for the same relationship, so a repairer that knew only the
// transitional one would find no main part in the Strict workbook.
constexpr char kStrict[] = "http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument";

// An Override needs an absolute part name, so callers put the slash in front. The Default for xml
// says only application/xml, which leaves the Override as the one entry that marks a part as the
// main one.
std::string Types(const std::string& partName, const std::string& type) {
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
           "\n"
           R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
           R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
           R"(<Default Extension="xml" ContentType="application/xml"/>)"
           R"(<Override PartName=")" +
           partName + R"(" ContentType=")" + type + R"("/></Types>)";
}

struct SoundCase {
    const char* label;
    // A function rather than an object, so that each case gets a fresh repairer with an empty
    // outcome.
    std::unique_ptr<COfficeFile> (*repairer)();
    const char* mainPart;
    const char* mainText;
    const char* mainType;
    const char* relationshipType;  // nullptr: the package relationships name no main part
};

// Gives every repairer class the same function type, returning the base pointer, so that they fit
// one table.
template <typename T>
std::unique_ptr<COfficeFile> Make() {
    return std::make_unique<T>();
}

// Sound packages whose main part has another name than the format's usual
// one: nothing is rebuilt, nothing lost, every byte stays.
TEST(MainPart, NamedByThePackageIsKeptAndEveryByteStays) {
    const SoundCase cases[] = {
        {"document named by its relationship", &Make<CWordFile>, "word/document2.xml",
         R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body/></w:document>)",
         "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml",
         kTransitional},
        {"Strict workbook", &Make<CExcelFile>, "xl/book.xml",
         R"(<workbook xmlns="http://purl.oclc.org/ooxml/spreadsheetml/main"/>)",
         "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml", kStrict},
        {"presentation named by its Override alone", &Make<CPowerpoint>, "deck/main.xml",
         R"(<p:presentation xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"/>)",
         "application/vnd.openxmlformats-officedocument.presentationml.slideshow.main+xml",
         nullptr},
    };
    for (const SoundCase& c : cases) {
        SCOPED_TRACE(c.label);
        Workspace ws;
        // Without a type the Relationships element is empty but still well-formed: it has no
        // damage to mend, and only the Override is left to name the main part.
        const std::string rels =
            c.relationshipType != nullptr
                ? MainRelationship(c.relationshipType, std::string("/") + c.mainPart)
                : std::string(kRelsHead) + "</Relationships>";
        const std::string types = Types(std::string("/") + c.mainPart, c.mainType);
        ws.Add("_rels/.rels", rels);
        ws.Add("[Content_Types].xml", types);
        ws.Add(c.mainPart, c.mainText);
        ws.WriteSalvageRecord();
        const auto file = c.repairer();
        ws.Attach(*file);
        file->RepairPackage();
        EXPECT_EQ(file->outcome.mainPartName, c.mainPart);
        EXPECT_EQ(file->outcome.mainPart.outcome, PartOutcome::kKept);
        EXPECT_EQ(file->outcome.lostMainPart, "");
        // Compared with the very strings written above, so a rewrite that means the same but
        // differs in one byte fails too.
        EXPECT_EQ(ws.Read("_rels/.rels"), rels);
        EXPECT_EQ(ws.Read("[Content_Types].xml"), types);
        EXPECT_EQ(ws.Read(c.mainPart), c.mainText);
        // The whole list is compared: a ppt/presentation.xml rebuilt beside deck/main.xml would
        // show up as a fourth name. The expected order is also byte order, as "[" sorts before "_"
        // and "_" before small letters.
        EXPECT_EQ(testing::Utf8(file->partList),
                  (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", c.mainPart}))
            << "nothing rebuilt beside it";
        for (const PartRecovery& part : BuildRecoveryReport(*file).parts) {
            EXPECT_STREQ(RecoveryFateName(part.fate), "whole") << part.name;
        }
    }
}

// Content types rebuilt for a package whose main part has another name give
// that part the main type.
TEST(MainPart, NamedOtherwiseIsTypedAsTheMainPart) {
    Workspace ws;
    // No [Content_Types].xml is added, so the repair has to write one, with this relationship as
    // the clue to the main part.
    ws.Add("_rels/.rels", MainRelationship(kTransitional, "word/document2.xml"));
    ws.Add(
        "word/document2.xml",
        R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"/>)");
    ws.WriteSalvageRecord("", false);
    CWordFile file;
    ws.Attach(file);
    testing::CapturedDiagnostics quiet;
    file.RepairPackage();
    EXPECT_EQ(file.outcome.contentTypes.outcome, PartOutcome::kRebuilt);
    // Matches the whole Override element, so the right type given to /word/document.xml, or a
    // plain application/xml for this part, would not pass.
    EXPECT_NE(
        ws.Read("[Content_Types].xml")
            .find(R"(<Override PartName="/word/document2.xml" ContentType="application/)"
                  R"(vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"),
        std::string::npos)
        << ws.Read("[Content_Types].xml");
}

// The lost main part is the one the package names; a presentation rebuilt
// under the usual name gets relationships that name the rebuilt part.
TEST(MainPart, LostIsTheOneThePackageNamed) {
    Workspace ws;
    // The relationship names a part that is never added: only the styles are there, and the name
    // of the lost part can come from nowhere else.
    ws.Add("_rels/.rels", MainRelationship(kTransitional, "word/document2.xml"));
    ws.Add("word/styles.xml");
    ws.WriteSalvageRecord("", false);
    CWordFile document;
    ws.Attach(document);
    document.RepairPackage();
    EXPECT_EQ(document.outcome.lostMainPart, "word/document2.xml");
    EXPECT_NE(document.outcome.mainPart.error.find("word/document2.xml is lost"), std::string::npos)
        << document.outcome.mainPart.error;

    // A second workspace keeps the parts of the document out of the presentation.
    Workspace deck;
    deck.Add("_rels/.rels", MainRelationship(kTransitional, "ppt/deck.xml"));
    deck.Add("ppt/slides/slide1.xml",
             R"(<p:sld xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"/>)");
    deck.WriteSalvageRecord("", false);
    CPowerpoint presentation;
    deck.Attach(presentation);
    presentation.RepairPackage();
    EXPECT_EQ(presentation.outcome.mainPart.outcome, PartOutcome::kRebuilt);
    // The package named ppt/deck.xml, but the rebuilt part gets the usual name. Relationships kept
    // as they were would then point at a part that does not exist, hence the check of the new
    // target below.
    EXPECT_EQ(presentation.outcome.mainPartName, "ppt/presentation.xml");
    EXPECT_NE(deck.Read("_rels/.rels").find(R"(Target="ppt/presentation.xml")"), std::string::npos)
        << deck.Read("_rels/.rels");
}

}  // namespace
}  // namespace mendora
