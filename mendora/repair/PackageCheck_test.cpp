// PackageCheck_test.cpp -- which bookkeeping parts are kept, mended or rebuilt
#include "PackageCheck.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <optional>

#include "CExcelFile.h"
#include "CPowerpoint.h"
#include "CWordFile.h"
#include "StrictXml.h"
#include "testing/Workspace.h"

namespace mendora {
namespace {

using testing::Workspace;

// Plants package parts in a scratch workspace, attaches a repairer, runs it, then reads back the
// files and the outcome reported for each bookkeeping part. Parts are added before Attach, as the
// repairer works on what the workspace holds by then. Most tests run the whole repair; two call
// CheckPart or PruneRootRelationships alone, to see that step without the mending that precedes
// it. The first tests share a full relationships part, and the later ones build theirs from small
// pieces and use ExpectBothPartsInPlace as their common end check.
const std::string kRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties" Target="docProps/app.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" Target="docProps/core.xml"/>)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="ppt/presentation.xml"/>)"
    R"(<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" Target="https://example.org/x" TargetMode="External"/>)"
    R"(<Relationship Id="rId8" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/metadata/thumbnail" Target="/docProps/thumb%20nail.jpeg"/>)"
    "</Relationships>";

// Well-formed but without an entry for the main part, so finding /ppt/presentation.xml in the
// content types after a repair shows that they were written anew.
const std::string kTypes =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="xml" ContentType="application/xml"/></Types>)";

TEST(CheckPart, WellFormedPartsStayByteForByte) {
    Workspace ws;
    ws.Add("_rels/.rels", kRels);
    ws.Add("[Content_Types].xml", kTypes);
    ws.AddAll({"docProps/app.xml", "docProps/core.xml", "ppt/presentation.xml"});
    // The relationship names this part as /docProps/thumb%20nail.jpeg: the leading slash and the
    // escaped space must both be resolved before the name matches the file.
    ws.Add("docProps/thumb nail.jpeg", "jpeg");
    CPowerpoint file;
    ws.Attach(file);
    EXPECT_EQ(file.RepairPackage(), 0);
    EXPECT_EQ(ws.Read("_rels/.rels"), kRels);
    EXPECT_EQ(ws.Read("[Content_Types].xml"), kTypes);
}

TEST(CheckPart, BrokenPartsAreRebuilt) {
    // For either part, nullopt means the file is not there at all, while an empty string plants a
    // file of zero bytes.
    struct Damage {
        const char* label;
        std::optional<std::string> types, rels;
    };
    // The first 100 characters of the relationships are 56 of declaration and line break and 44 of
    // the root start tag, so the cut falls inside the namespace name and no relationship is left.
    // The padded row holds a whole document followed by 40 zeros; a zero is no XML character, so
    // the strict check refuses it even though the root is closed.
    const Damage cases[] = {
        {"missing", std::nullopt, std::nullopt},
        {"empty", "", ""},
        {"cut off inside an element", kTypes.substr(0, kTypes.size() / 2), kRels.substr(0, 100)},
        {"padded with zeros", kTypes + std::string(40, '\0'), kRels + std::string(40, '\0')},
    };
    for (const Damage& damage : cases) {
        SCOPED_TRACE(damage.label);
        Workspace ws;
        ws.Add("ppt/presentation.xml");
        if (damage.types)
            ws.Add("[Content_Types].xml", *damage.types);
        if (damage.rels)
            ws.Add("_rels/.rels", *damage.rels);
        CPowerpoint file;
        ws.Attach(file);
        file.RepairPackage();
        EXPECT_TRUE(IsWellFormedXml(ws / "[Content_Types].xml"));
        EXPECT_TRUE(IsWellFormedXml(ws / "_rels/.rels"));
        // Neither the damaged text nor kTypes names the main part here, so the name can come only
        // from the rebuild, which found it in the workspace.
        EXPECT_NE(ws.Read("[Content_Types].xml").find("/ppt/presentation.xml"), std::string::npos);
        EXPECT_NE(ws.Read("_rels/.rels").find(R"(Target="ppt/presentation.xml")"),
                  std::string::npos);
    }
}

TEST(CheckPart, RelationshipsToMissingPartsAreRemovedAndTheRestKept) {
    Workspace ws;
    ws.Add("_rels/.rels", kRels);
    ws.Add("ppt/presentation.xml");
    ws.Add("docProps/thumb nail.jpeg", "jpeg");
    // A Word repairer on a presentation: the main document relationship must survive because its
    // part is there, whichever kind of repairer runs.
    CWordFile file;
    ws.Attach(file);
    testing::CapturedDiagnostics quiet;
    file.RepairPackage();
    const std::string rels = ws.Read("_rels/.rels");
    EXPECT_EQ(rels.find("docProps/app.xml"), std::string::npos);
    EXPECT_EQ(rels.find("docProps/core.xml"), std::string::npos);
    EXPECT_NE(rels.find(R"(Id="rId1")"), std::string::npos);
    EXPECT_NE(rels.find("https://example.org/x"), std::string::npos)
        << "external targets are never touched";
    EXPECT_NE(rels.find("thumb%20nail.jpeg"), std::string::npos)
        << "an escaped name that is there stays";
    EXPECT_TRUE(IsWellFormedXml(ws / "_rels/.rels"));
}

TEST(CheckPart, RelationshipsToCutOffPropertiesAreRemovedButNotToTheMainPart) {
    Workspace ws;
    ws.Add("_rels/.rels", kRels);
    // Cut inside an end tag and padded with zeros, so the file exists but is not usable, and its
    // relationship has to go.
    ws.Add("docProps/app.xml", "<Properties><Pages>3</Pa" + std::string(30, '\0'));
    ws.Add("docProps/core.xml", "<coreProperties/>");
    // As badly cut as app.xml, and with an undeclared prefix, yet its relationship stays: for the
    // main document it is enough that the part is there.
    ws.Add("ppt/presentation.xml", "<p:presentation><p:sldIdLst>");
    CPowerpoint file;
    ws.Attach(file);
    // The check alone: the whole repair mends both parts first (below).
    file.CheckPart(platform::Utf8ToUtf16(ws / "_rels/.rels"));
    const std::string rels = ws.Read("_rels/.rels");
    EXPECT_EQ(rels.find("docProps/app.xml"), std::string::npos);
    EXPECT_NE(rels.find("docProps/core.xml"), std::string::npos);
    EXPECT_NE(rels.find("ppt/presentation.xml"), std::string::npos)
        << "without it nothing could open";
}

TEST(CheckPart, TheWholeRepairMendsCutPropertiesAndKeepsTheirRelationship) {
    Workspace ws;
    ws.Add("_rels/.rels", kRels);
    ws.Add("docProps/app.xml", "<Properties><Pages>3</Pa" + std::string(30, '\0'));
    // Nothing but zeros gives the mend no root, so this part is left out instead of mended.
    ws.Add("docProps/core.xml", std::string(30, '\0'));
    // The prefix is declared here, unlike in the test above. The mend drops an element with an
    // unbound prefix together with all it holds, and for the root that would leave nothing to
    // keep.
    ws.Add("ppt/presentation.xml", "<p:presentation xmlns:p=\"urn:p\"><p:sldIdLst>");
    CPowerpoint file;
    ws.Attach(file);
    file.RepairPackage();
    const std::string rels = ws.Read("_rels/.rels");
    EXPECT_NE(ws.Read("docProps/app.xml").find("<Properties><Pages>3</Pages></Properties>"),
              std::string::npos);
    EXPECT_NE(rels.find("docProps/app.xml"), std::string::npos) << "a mended part is whole";
    EXPECT_EQ(rels.find("docProps/core.xml"), std::string::npos) << "nothing in it: removed";
    // Leaving a part out removes its file as well, so neither the relationship nor the part
    // reaches the package.
    EXPECT_FALSE(platform::IsRegularFile(ws / "docProps/core.xml"));
    EXPECT_TRUE(IsWellFormedXml(ws / "ppt/presentation.xml"));
    EXPECT_NE(rels.find("ppt/presentation.xml"), std::string::npos);
}

TEST(ResolveTargets, PruneLeavesUnresolvableAndFolderTargetsOutAsMissing) {
    Workspace ws;
    ws.Add("ppt/presentation.xml");
    // The trailing slash makes a folder, which target b below then names.
    ws.Add("docProps/");
    // Target a resolves through its dot segments to ppt/presentation.xml, and c reaches the same
    // part once the leading slash and the fragment are set aside. No relationship has a Type, so
    // none counts as the main document and the pruning cannot ask for a rebuild.
    ws.Add(
        "_rels/.rels",
        R"(<Relationships><Relationship Id="a" Target="./ppt/../ppt/presentation.xml"/>)"
        R"(<Relationship Id="b" Target="docProps"/><Relationship Id="c" Target="/ppt/presentation.xml#frag"/>)"
        R"(<Relationship Id="d"/></Relationships>)");
    CPowerpoint file;
    ws.Attach(file);
    const auto pruned = PruneRootRelationships(ws / "_rels/.rels", file).text;
    ASSERT_TRUE(pruned);
    const std::string rels = *pruned;
    EXPECT_NE(rels.find(R"(Id="a")"), std::string::npos);
    EXPECT_EQ(rels.find(R"(Id="b")"), std::string::npos) << "a folder is not a part";
    EXPECT_NE(rels.find(R"(Id="c")"), std::string::npos);
    EXPECT_NE(rels.find(R"(Id="d")"), std::string::npos) << "no target: nothing to decide";
    // Pruning its own output must find nothing to do; otherwise each repair would rewrite the part
    // again.
    ws.Add("_rels/.rels", rels);
    EXPECT_FALSE(PruneRootRelationships(ws / "_rels/.rels", file).text) << "nothing more to remove";
}

}  // namespace
}  // namespace mendora

namespace mendora {
namespace {

using testing::Workspace;

const std::string kDeclaration = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
const std::string kMainRelationship =
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="ppt/presentation.xml"/>)";
// Left open on purpose: each case adds its own content and the end tag.
const std::string kRelationshipsOpen =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";

// Both parts are on disk as regular files in a real `_rels` folder, pass the
// strict check, and name the main part.
void ExpectBothPartsInPlace(const Workspace& ws) {
    EXPECT_TRUE(platform::IsFolder(ws / "_rels")) << "a real folder, not a link or a file";
    EXPECT_TRUE(IsStrictXmlFile(ws / "_rels/.rels"));
    EXPECT_TRUE(IsStrictXmlFile(ws / "[Content_Types].xml"));
    EXPECT_NE(ws.Read("_rels/.rels").find(R"(Target="ppt/presentation.xml")"), std::string::npos);
    EXPECT_NE(ws.Read("[Content_Types].xml").find(R"(PartName="/ppt/presentation.xml")"),
              std::string::npos);
    // A second repairer is attached only to list the files the workspace holds after the repair.
    CPowerpoint rescan;
    ws.Attach(rescan);
    for (const std::string& name : testing::Utf8(rescan.partList)) {
        // The dot at the end of each prefix matters: it matches a name with something appended to
        // the part's name, but not the part itself.
        EXPECT_FALSE(name.starts_with("_rels/.rels.") || name.starts_with("[Content_Types].xml."))
            << name << ": a temporary file was left behind";
    }
}

// One obstacle where a bookkeeping part should be. Exactly one of the two flags is set in each
// row; it tells the test which part to clear away before planting and which one must be reported
// as rebuilt, while the other must be kept.
struct InTheWay {
    const char* label;
    void (*plant)(Workspace& ws, Workspace& elsewhere);
    bool relationshipsRebuilt, contentTypesRebuilt;
};
// GoogleTest calls this to show a parameter, so a failing case prints its label instead of raw
// bytes.
void PrintTo(const InTheWay& c, std::ostream* os) {
    *os << c.label;
}

const InTheWay kInTheWay[] = {
    {"a folder named [Content_Types].xml",
     [](Workspace& ws, Workspace&) { ws.Add("[Content_Types].xml/inner.xml"); }, false, true},
    {"a file named _rels", [](Workspace& ws, Workspace&) { ws.Add("_rels", "<x/>"); }, true, false},
    {"a folder named _rels/.rels", [](Workspace& ws, Workspace&) { ws.Add("_rels/.rels/a.xml"); },
     true, false},
    {"_rels a link to a folder outside",
     [](Workspace& ws, Workspace& elsewhere) {
         // The relationships part behind the link is well-formed and names the main part, so it
         // would be kept if the link were followed. Only the demand for a real _rels folder makes
         // the repair write a new one.
         elsewhere.Add("_rels/.rels",
                       kDeclaration + kRelationshipsOpen + kMainRelationship + "</Relationships>");
         ASSERT_EQ(::symlink((elsewhere / "_rels").c_str(), (ws / "_rels").c_str()), 0);
     },
     true, false},
    {"[Content_Types].xml a link to a file outside",
     [](Workspace& ws, Workspace& elsewhere) {
         // Also well-formed, so the link itself is the sole reason to rebuild.
         elsewhere.Add("types.xml", kTypes);
         ASSERT_EQ(
             ::symlink((elsewhere / "types.xml").c_str(), (ws / "[Content_Types].xml").c_str()), 0);
     },
     false, true},
};

class PartsInTheWay : public ::testing::TestWithParam<InTheWay> {};

TEST_P(PartsInTheWay, AreRemovedNeverFollowedAndThePartWritten) {
    const InTheWay& c = GetParam();
    Workspace ws, elsewhere;
    ws.Add("ppt/presentation.xml");
    ws.Add("_rels/");
    // Both parts start out good and name the main part, so whatever is rebuilt later is due to the
    // planted obstacle alone.
    ws.Add("_rels/.rels",
           kDeclaration + kRelationshipsOpen + kMainRelationship + "</Relationships>");
    ws.Add(
        "[Content_Types].xml",
        kDeclaration +
            R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)" +
            R"(<Override PartName="/ppt/presentation.xml" ContentType="application/xml"/></Types>)");
    ::unlink((ws / (c.relationshipsRebuilt ? "_rels/.rels" : "[Content_Types].xml")).c_str());
    // The folder goes too, because some rows put a file or a link under the name _rels. It is
    // empty by now, which rmdir requires.
    if (c.relationshipsRebuilt) {
        ::rmdir((ws / "_rels").c_str());
    }
    c.plant(ws, elsewhere);
    // Taken before the repair, to show afterwards that nothing was written through a link. Rows
    // that plant nothing outside compare two reads of a file that is not there.
    const std::string outsideBefore =
        elsewhere.Read(c.relationshipsRebuilt ? "_rels/.rels" : "types.xml");
    CPowerpoint file;
    ws.Attach(file);
    file.RepairPackage();
    ExpectBothPartsInPlace(ws);
    // The part without an obstacle must be reported as kept: trouble with one bookkeeping part
    // does not make the repair rewrite the other.
    EXPECT_EQ(file.relationshipsReport.outcome,
              c.relationshipsRebuilt ? PartOutcome::kRebuilt : PartOutcome::kKept);
    EXPECT_EQ(file.contentTypesReport.outcome,
              c.contentTypesRebuilt ? PartOutcome::kRebuilt : PartOutcome::kKept);
    EXPECT_EQ(elsewhere.Read(c.relationshipsRebuilt ? "_rels/.rels" : "types.xml"), outsideBefore)
        << "what a link points to is never touched";
}

INSTANTIATE_TEST_SUITE_P(Table, PartsInTheWay, ::testing::ValuesIn(kInTheWay));

// A part that cannot be written is a failure, never "rebuilt". As root nothing
// is protected by permissions, so the folder is made immutable instead where
// the file system allows it.
TEST(CheckPart, APartThatCannotBeWrittenIsReportedAsFailed) {
    Workspace ws;
    ws.Add("ppt/presentation.xml");
    // Has to be cut off: a well-formed part with nothing to remove is kept without any write, and
    // the protected folder would go unnoticed.
    ws.Add("_rels/.rels", "<Relationships>");  // cut off
    const std::string folder = ws / "_rels";
    // Switches the protection on or off and returns whether that worked, so the test can skip
    // where it is not possible.
    auto protect = [&](bool on) {
        if (::geteuid() != 0) {
            // Without write permission on the folder, no entry in it can be created, replaced or
            // removed; 0700 gives the owner that right back.
            return ::chmod(folder.c_str(), on ? 0500 : 0700) == 0;
        }
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        // The current flags are read first and only the immutable bit is changed, so the folder's
        // other flags survive both calls.
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        if (fd >= 0)
            ::close(fd);
        return done;
    };
    if (!protect(true)) {
        GTEST_SKIP() << "cannot make a folder unwritable here";
    }
    CPowerpoint file;
    ws.Attach(file);
    file.RepairPackage();
    // Lifted before the checks, so that the folder can be changed and removed again whatever they
    // find.
    protect(false);
    EXPECT_EQ(file.relationshipsReport.outcome, PartOutcome::kFailed);
    // The error has to name the part that could not be written.
    EXPECT_NE(file.relationshipsReport.error.find("_rels/.rels"), std::string::npos)
        << file.relationshipsReport.error;
    // This part lies beside the protected folder, not in it, so it is still written: one failure
    // does not stop the other part.
    EXPECT_EQ(file.contentTypesReport.outcome, PartOutcome::kRebuilt);
}

// The same kind of damage for both bookkeeping parts, so one run of the repair tests both.
struct RefusedText {
    const char* label;
    std::string rels, types;
};
void PrintTo(const RefusedText& c, std::ostream* os) {
    *os << c.label;
}

// Each damage applied to a part that tinyxml2 loads: a relationships part that
// names the main part, a content-types part that types it.
RefusedText Damaged(const char* label, const std::string& before, const std::string& inRoot) {
    const std::string types =
        R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
        R"(<Override PartName="/ppt/presentation.xml" ContentType="application/xml"/>)";
    // The first text goes ahead of the root and the second right before its end tag. With "junk"
    // in the first, for example, the part reads declaration, junk, then an otherwise good root, so
    // the damage is the only thing wrong with it.
    return {label, before + kRelationshipsOpen + kMainRelationship + inRoot + "</Relationships>",
            before + types + inRoot + "</Types>"};
}

// The damaged rows still name the main part, so a repair that only looked for the relationship
// would keep them. &nbsp; is not among the five entities XML predefines, and a declaration may
// stand only at the very start, so one line break before it is an error. The last row is refused
// for having a document type at all, even an empty one.
const RefusedText kRefused[] = {
    {"only an XML declaration", kDeclaration, kDeclaration},
    {"no root, a comment", kDeclaration + "<!-- -->", kDeclaration + "<!-- -->"},
    Damaged("junk before the root", kDeclaration + "junk", ""),
    {"two roots",
     kDeclaration + kRelationshipsOpen + kMainRelationship + "</Relationships><Relationships/>",
     kDeclaration +
         R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
         R"(<Override PartName="/ppt/presentation.xml" ContentType="a/b"/></Types><Types/>)"},
    Damaged("undefined entity", kDeclaration, "<x>&nbsp;</x>"),
    Damaged("< in an attribute value", kDeclaration, R"(<x y="a<b"/>)"),
    Damaged("declaration not first", "\n" + kDeclaration, ""),
    Damaged("element name starting with :", kDeclaration, "<:x/>"),
    Damaged("a document type declaration", kDeclaration + "<!DOCTYPE x>", ""),
};

class PartsReadersRefuse : public ::testing::TestWithParam<RefusedText> {};

TEST_P(PartsReadersRefuse, AreRebuilt) {
    const RefusedText& c = GetParam();
    Workspace ws;
    ws.Add("ppt/presentation.xml");
    ws.Add("_rels/.rels", c.rels);
    ws.Add("[Content_Types].xml", c.types);
    CPowerpoint file;
    ws.Attach(file);
    file.RepairPackage();
    // The planted text must be gone, which the check for the main part's name cannot show, as most
    // rows already contain that name.
    EXPECT_NE(ws.Read("_rels/.rels"), c.rels);
    EXPECT_NE(ws.Read("[Content_Types].xml"), c.types);
    ExpectBothPartsInPlace(ws);
    EXPECT_EQ(file.relationshipsReport.outcome, PartOutcome::kRebuilt);
    EXPECT_EQ(file.contentTypesReport.outcome, PartOutcome::kRebuilt);
}

INSTANTIATE_TEST_SUITE_P(Table, PartsReadersRefuse, ::testing::ValuesIn(kRefused));

// Pruning the relationship to the missing core properties used to print the
// internal subset back as "]&gt;": a malformed part, reported as mended.
TEST(CheckPart, RelationshipsWithAnInternalSubsetAreRebuiltNotMended) {
    Workspace ws;
    ws.Add("ppt/presentation.xml");
    // The core properties are missing, so the pruning would have something to remove and would
    // write the part back. CheckPartSteps tests the part before pruning and MendRelationships
    // tests the pruned text; a refusal at either point leads to a rebuild.
    ws.Add(
        "_rels/.rels",
        kDeclaration + R"(<!DOCTYPE Relationships [<!ENTITY x "y">]>)" + kRelationshipsOpen +
            kMainRelationship +
            R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" Target="docProps/core.xml"/>)"
            "</Relationships>");
    CPowerpoint file;
    ws.Attach(file);
    file.RepairPackage();
    std::string why;
    EXPECT_TRUE(IsStrictXml(ws.Read("_rels/.rels"), &why)) << why;
    // A rebuilt part is written afresh and takes over no document type.
    EXPECT_EQ(ws.Read("_rels/.rels").find("DOCTYPE"), std::string::npos);
    EXPECT_EQ(file.relationshipsReport.outcome, PartOutcome::kRebuilt);
}

// The workspace may sit below a folder whose name holds ".rels" (TMPDIR is the
// user's choice); only the name inside it says which part is which.
TEST(CheckPart, TheWorkspacePathDoesNotDecideWhichPartIsWhich) {
    // Puts ".rels" into the path of every file in the workspace, including [Content_Types].xml.
    Workspace ws("tmp.rels");
    ws.Add("ppt/presentation.xml");
    ws.Add("_rels/.rels",
           kDeclaration + kRelationshipsOpen + kMainRelationship + "</Relationships>");
    CPowerpoint file;
    ws.Attach(file);
    file.RepairPackage();
    ExpectBothPartsInPlace(ws);
    EXPECT_EQ(file.relationshipsReport.outcome, PartOutcome::kKept);
    // Never planted, so it must be created. A check that went by the full path could have taken it
    // for the relationships part and left it missing.
    EXPECT_EQ(file.contentTypesReport.outcome, PartOutcome::kRebuilt);
}

// Part names are equal when they differ only in letter case: a workbook stored
// as xl/WorkBook.xml keeps the relationship that names xl/workbook.xml, and
// the rebuilt content types give its parts their types.
TEST(CheckPart, PartNamesDifferingOnlyInCaseAreTheSamePart) {
    Workspace ws;
    const std::string rels =
        kDeclaration + kRelationshipsOpen +
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
        R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" Target="docProps/core.xml"/>)"
        "</Relationships>";
    ws.Add("_rels/.rels", rels);
    // Each name differs from the usual spelling only in case, in the folder, the file name or the
    // extension.
    ws.AddAll({"xl/WorkBook.xml", "xl/STYLES.XML", "DocProps/Core.xml"});
    CExcelFile file;
    ws.Attach(file);
    file.RepairPackage();
    // Compared byte for byte: a match that differs in case must not make the repair respell the
    // target.
    EXPECT_EQ(ws.Read("_rels/.rels"), rels) << "nothing was missing";
    EXPECT_EQ(file.relationshipsReport.outcome, PartOutcome::kKept);
    const std::string types = ws.Read("[Content_Types].xml");
    // The entry uses the spelling found on disk, WorkBook.xml, not the one in the relationship,
    // and still gets the workbook's main type.
    EXPECT_NE(
        types.find(
            R"(<Override PartName="/xl/WorkBook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"),
        std::string::npos)
        << types;
    // The upper-case extension must not keep the styles part from getting its own type either.
    EXPECT_NE(
        types.find(
            R"(<Override PartName="/xl/STYLES.XML" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"),
        std::string::npos)
        << types;
}

}  // namespace
}  // namespace mendora
