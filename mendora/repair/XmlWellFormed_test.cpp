// XmlWellFormed_test.cpp -- the strict streaming check: what it refuses, its bounds, its pieces
#include "XmlWellFormed.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/Files.h"
#include "platform/testing/ScratchFolder.h"

namespace mendora {
namespace {

// Runs the strict check on short texts held in memory, on the same texts fed one byte at a time,
// and on files on disk. A table pairs each text with the expected answer, and both ways of feeding
// must agree with it. The other tests move the depth and size limits across their edges, then try
// a whole file, a cut one, a missing one and a folder.
struct Case {
    const char* name;
    std::string text;
    bool wellFormed;
};

TEST(XmlWellFormed, DecidesAsAStrictNamespaceAwareReader) {
    const Case cases[] = {
        {"plain", "<r/>", true},
        {"declaration, namespaces",
         "<?xml version=\"1.0\" standalone=\"yes\"?>\r\n"
         "<p:sld xmlns:p=\"urn:p\" xmlns:a=\"urn:a\"><a:t>x</a:t></p:sld>",
         true},
        {"predefined and character references", "<r a=\"&lt;&#65;\">&amp;&#x42;</r>", true},
        {"UTF-16 with its mark", std::string("\xFF\xFE<\0r\0/\0>\0", 10), true},
        {"empty", "", false},
        {"only a declaration", "<?xml version=\"1.0\"?>", false},
        {"junk before the root", "junk<r/>", false},
        {"two roots", "<r/><r/>", false},
        {"undefined entity", "<r>&nbsp;</r>", false},
        {"< inside an attribute", "<r a=\"<\"/>", false},
        {"declaration not first", " <?xml version=\"1.0\"?><r/>", false},
        {"name starting with a colon", "<:r/>", false},
        {"unbound prefix", "<p:r/>", false},
        {"document type", "<!DOCTYPE r><r/>", false},
        {"document type with entities", "<!DOCTYPE r [<!ENTITY e \"x\">]><r>&e;</r>", false},
        {"cut", "<r><a>", false},
        {"stray end tag", "<r></a></r>", false},
        {"not UTF-8", "<r>\xFF</r>", false},
        {"NUL", std::string("<r>\0</r>", 8), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        EXPECT_EQ(IsWellFormedXmlText(c.text, &why), c.wellFormed) << why;
        // The reason must stay empty for an accepted text and be filled for a refused one.
        EXPECT_EQ(why.empty(), c.wellFormed) << why;
        // Fed a byte at a time, the answer is the same.
        CheckXmlStream check;
        bool ok = true;
        for (const char byte : c.text) {
            // Feed stands before ok so that it runs for every byte, even after a refusal, while ok
            // remembers the first false.
            ok = check.Feed(&byte, 1) && ok;
        }
        // A text such as "<r><a>" breaks no rule until it ends, so the refusal has to come from
        // Finish. The empty text never reaches Feed at all.
        EXPECT_EQ(ok && check.Finish(), c.wellFormed);
    }
}

TEST(XmlWellFormed, RefusesBeyondItsDepthAndSize) {
    std::string deep;
    for (int i = 0; i < 20; ++i) {
        deep += "<a>";
    }
    for (int i = 0; i < 20; ++i) {
        deep += "</a>";
    }
    std::string why;
    // Twenty start tags of 3 bytes and twenty end tags of 4 make 140 bytes, nested 20 deep. The
    // depth limit is inclusive: 20 passes and 19 fails.
    EXPECT_TRUE(IsWellFormedXmlText(deep, &why, {.maxBytes = 1000, .maxDepth = 20})) << why;
    EXPECT_FALSE(IsWellFormedXmlText(deep, &why, {.maxBytes = 1000, .maxDepth = 19}));
    EXPECT_NE(why.find("nested more than 19"), std::string::npos) << why;
    // The size limit is inclusive too: 140 bytes pass under 140 and fail under 139. Depth stays at
    // its passing value, so size alone decides.
    EXPECT_TRUE(IsWellFormedXmlText(deep, &why, {.maxBytes = deep.size(), .maxDepth = 20}));
    EXPECT_FALSE(IsWellFormedXmlText(deep, &why, {.maxBytes = deep.size() - 1, .maxDepth = 20}));
    EXPECT_NE(why.find("more than"), std::string::npos) << why;
}

TEST(XmlWellFormed, ChecksAFileInOnePass) {
    platform::testing::ScratchFolder dir;
    // Larger than one read, so the check really goes piece by piece.
    std::string big = "<r>";
    while (big.size() < (size_t(3) << 20)) {
        big += "<c a=\"1\">text &amp; more</c>";
    }
    // The two files differ only in the final "</r>", so the cut one can be refused only at its
    // end.
    ASSERT_TRUE(platform::WriteWholeFile(dir / "good.xml", big + "</r>"));
    ASSERT_TRUE(platform::WriteWholeFile(dir / "cut.xml", big));
    std::string why;
    EXPECT_TRUE(IsWellFormedXmlFile(dir / "good.xml", &why)) << why;
    EXPECT_FALSE(IsWellFormedXmlFile(dir / "cut.xml", &why));
    EXPECT_FALSE(IsWellFormedXmlFile(dir / "missing.xml", &why));
    EXPECT_FALSE(IsWellFormedXmlFile(dir.Path(), &why));  // a folder
}

}  // namespace
}  // namespace mendora
