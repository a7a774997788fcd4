// StrictXml_test.cpp -- what counts as a well-formed bookkeeping part
#include "StrictXml.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "PackageCheck.h"
#include "testing/Workspace.h"

namespace mendora {
namespace {

// Holds the string check, the file check and IsWellFormedXml to one verdict on a shared table of
// texts, each case being written to a fresh workspace for the two checks that take a path.
// Separate tests cover what a string cannot show, namely size on disk, folders, links and missing
// files, and the last one covers the mode that ignores prefixes.
struct XmlCase {
    const char* label;
    std::string text;
    bool wellFormed;
};
// googletest finds this by argument type and prints the label for a failing case, not the text,
// which for the element bound runs to about a megabyte.
void PrintTo(const XmlCase& c, std::ostream* os) {
    *os << c.label;
}

const std::string kDecl = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
const std::string kRoot =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"/>)";

// The innermost element sits at exactly `depth`: Nested(2) is "<a><a></a></a>".
std::string Nested(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return text;
}

// `count` includes the root, so the loop starts at 1 and Siblings(3) is "<a><b/><b/></a>". Depth
// stays at 2 and the text far below kMaxXmlBytes, which leaves the element bound as the one being
// tested.
std::string Siblings(int64_t count) {
    std::string text = "<a>";
    for (int64_t i = 1; i < count; ++i)
        text += "<b/>";
    return text + "</a>";
}

// Every case that is not well-formed here was accepted by tinyxml2 and made
// the repaired copy fail to open.
const XmlCase kCases[] = {
    {"declaration and root", kDecl + kRoot, true},
    {"root alone", kRoot, true},
    {"entities and a declared prefix", R"(<a xmlns:p="u"><p:b c="&amp;&#60;&lt;"/></a>)", true},
    {"byte order mark", "\xEF\xBB\xBF" + kDecl + kRoot, true},
    {"only an XML declaration", kDecl, false},
    {"nothing", "", false},
    {"junk before the root", kDecl + "junk" + kRoot, false},
    {"two roots", kDecl + kRoot + kRoot, false},
    {"undefined entity", kDecl + "<a>&nbsp;</a>", false},
    {"< in an attribute value", kDecl + R"(<a b="x<y"/>)", false},
    {"declaration not first", " " + kDecl + kRoot, false},
    {"declaration after the root", kRoot + kDecl, false},
    {"element name starting with :", kDecl + "<:a/>", false},
    {"undeclared prefix", kDecl + "<p:a/>", false},
    {"a document type declaration", kDecl + "<!DOCTYPE a>" + kRoot, false},
    {"an internal subset", kDecl + R"(<!DOCTYPE a [<!ENTITY e "x">]><a>&e;</a>)", false},
    {"cut off", kDecl + "<a><b", false},
    {"zero padding", kDecl + kRoot + std::string(8, '\0'), false},
    {"nesting at the bound", Nested(kMaxXmlDepth), true},
    {"nesting beyond the bound", Nested(kMaxXmlDepth + 1), false},
    {"elements at the bound", Siblings(kMaxXmlElements), true},
    {"elements beyond the bound", Siblings(kMaxXmlElements + 1), false},
};

class StrictXmlCases : public ::testing::TestWithParam<XmlCase> {};

TEST_P(StrictXmlCases, TextAndFileAgree) {
    const XmlCase& c = GetParam();
    const std::string& text = c.text;
    std::string why;
    EXPECT_EQ(IsStrictXml(text, &why), c.wellFormed) << why;
    // Checks both directions: an accepted text must leave `why` empty, and a refused one must fill
    // it.
    EXPECT_EQ(c.wellFormed, why.empty()) << "a refusal names its fault";
    testing::Workspace ws;
    ws.Add("part.xml", text);
    EXPECT_EQ(IsStrictXmlFile(ws / "part.xml"), c.wellFormed);
    EXPECT_EQ(IsWellFormedXml(ws / "part.xml"), c.wellFormed);
}

INSTANTIATE_TEST_SUITE_P(Table, StrictXmlCases, ::testing::ValuesIn(kCases));

TEST(StrictXmlFile, OversizedPartIsRefusedWithoutBeingRead) {
    testing::Workspace ws;
    ws.Add("big.xml", "<a/>");
    // Growing the file by truncate gives it 67108865 bytes, one over the bound, without writing
    // them.
    ASSERT_EQ(::truncate((ws / "big.xml").c_str(), kMaxXmlBytes + 1), 0);
    std::string why;
    EXPECT_FALSE(IsStrictXmlFile(ws / "big.xml", &why));
    // The zero bytes after the root would be refused too, so only the reason shows that the size
    // check came first.
    EXPECT_NE(why.find("larger than"), std::string::npos) << why;
}

TEST(StrictXmlFile, FoldersLinksAndMissingFilesAreNotWellFormed) {
    testing::Workspace ws;
    ws.Add("real.xml");
    ws.Add("folder.xml/");
    // The link leads to a well-formed file, so a refusal can only come from its being a link.
    ASSERT_EQ(::symlink((ws / "real.xml").c_str(), (ws / "link.xml").c_str()), 0);
    EXPECT_TRUE(IsStrictXmlFile(ws / "real.xml"));
    EXPECT_FALSE(IsStrictXmlFile(ws / "folder.xml"));
    EXPECT_FALSE(IsStrictXmlFile(ws / "link.xml"));
    EXPECT_FALSE(IsStrictXmlFile(ws / "missing.xml"));
}

}  // namespace
}  // namespace mendora

namespace mendora {
namespace {

// Parts other than the bookkeeping ones are checked only for being whole.
TEST(StrictXml, PrefixesAreCheckedOnlyWhenAsked) {
    EXPECT_FALSE(IsStrictXml("<cp:coreProperties/>"));
    EXPECT_TRUE(IsStrictXml("<cp:coreProperties/>", nullptr, XmlNamespaces::kIgnored));
    EXPECT_FALSE(IsStrictXml("<cp:coreProperties>", nullptr, XmlNamespaces::kIgnored));
    // A document type declaration is refused in either mode; ignoring namespaces relaxes nothing
    // but the rules on prefixes and colons.
    EXPECT_FALSE(IsStrictXml("<!DOCTYPE a><a/>", nullptr, XmlNamespaces::kIgnored));
}

}  // namespace
}  // namespace mendora
