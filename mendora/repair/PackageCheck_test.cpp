// PackageCheck_test.cpp -- which bookkeeping parts are kept, mended or rebuilt
#include "PackageCheck.h"

#include <gtest/gtest.h>

#include <optional>

#include "CPowerpoint.h"
#include "CWordFile.h"
#include "testing/Workspace.h"

namespace mendora {
namespace {

using testing::Workspace;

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

const std::string kTypes =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="xml" ContentType="application/xml"/></Types>)";

TEST(CheckPart, WellFormedPartsStayByteForByte) {
    Workspace ws;
    ws.Add("_rels/.rels", kRels);
    ws.Add("[Content_Types].xml", kTypes);
    ws.AddAll({"docProps/app.xml", "docProps/core.xml", "ppt/presentation.xml"});
    ws.Add("docProps/thumb nail.jpeg", "jpeg");
    CPowerpoint file;
    ws.Attach(file);
    EXPECT_EQ(file.RepairPackage(), 0);
    EXPECT_EQ(ws.Read("_rels/.rels"), kRels);
    EXPECT_EQ(ws.Read("[Content_Types].xml"), kTypes);
}

TEST(CheckPart, BrokenPartsAreRebuilt) {
    struct Damage {
        const char* label;
        std::optional<std::string> types, rels;
    };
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
    ws.Add("docProps/app.xml", "<Properties><Pages>3</Pa" + std::string(30, '\0'));
    ws.Add("docProps/core.xml", "<coreProperties/>");
    ws.Add("ppt/presentation.xml", "<p:presentation><p:sldIdLst>");
    CPowerpoint file;
    ws.Attach(file);
    file.RepairPackage();
    const std::string rels = ws.Read("_rels/.rels");
    EXPECT_EQ(rels.find("docProps/app.xml"), std::string::npos);
    EXPECT_NE(rels.find("docProps/core.xml"), std::string::npos);
    EXPECT_NE(rels.find("ppt/presentation.xml"), std::string::npos)
        << "without it nothing could open";
}

TEST(ResolveTargets, PruneLeavesUnresolvableAndFolderTargetsOutAsMissing) {
    Workspace ws;
    ws.Add("ppt/presentation.xml");
    ws.Add("docProps/");
    ws.Add(
        "_rels/.rels",
        R"(<Relationships><Relationship Id="a" Target="./ppt/../ppt/presentation.xml"/>)"
        R"(<Relationship Id="b" Target="docProps"/><Relationship Id="c" Target="/ppt/presentation.xml#frag"/>)"
        R"(<Relationship Id="d"/></Relationships>)");
    CPowerpoint file;
    ws.Attach(file);
    const auto pruned = PrunedRootRelationships(ws / "_rels/.rels", file);
    ASSERT_TRUE(pruned);
    const std::string rels = *pruned;
    EXPECT_NE(rels.find(R"(Id="a")"), std::string::npos);
    EXPECT_EQ(rels.find(R"(Id="b")"), std::string::npos) << "a folder is not a part";
    EXPECT_NE(rels.find(R"(Id="c")"), std::string::npos);
    EXPECT_NE(rels.find(R"(Id="d")"), std::string::npos) << "no target: nothing to decide";
    ws.Add("_rels/.rels", rels);
    EXPECT_FALSE(PrunedRootRelationships(ws / "_rels/.rels", file)) << "nothing more to remove";
}

}  // namespace
}  // namespace mendora
