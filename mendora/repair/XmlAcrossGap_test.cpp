// XmlAcrossGap_test.cpp -- what of an XML part after a gap is joined to what stands before it
#include "XmlAcrossGap.h"

#include <gtest/gtest.h>

#include <string>

#include "MendXmlPart.h"
#include "XmlTokens.h"
#include "XmlWellFormed.h"

namespace mendora {
namespace {

const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
const std::string kDocument = kDeclaration + "<w:document xmlns:w=\"http://w\"><w:body>";
const std::string kSlide =
    kDeclaration + "<p:sld xmlns:a=\"http://a\" xmlns:p=\"http://p\"><p:cSld><p:spTree>";
const std::string kGap(40, '\0');

struct JoinCase {
    const char* what;
    std::string before;    // the bytes decoded before the gap
    std::string after;     // the bytes after it, zeros where unknown
    std::string expected;  // the joined text; empty when there is no join
};

TEST(JoinAcrossGap, KeepsTheCompleteElementsAfterTheGapUnderTheirAncestors) {
    const JoinCase cases[] = {
        {"a document: the paragraphs after the gap under the body",
         kDocument + "<w:p><w:r><w:t>one</w:t></w:r></w:p><w:p><w:r><w:t>tw",
         "o thr</w:t></w:r></w:p><w:p><w:r><w:t>four</w:t></w:r></w:p></w:body></w:document>",
         kDocument + "<w:p><w:r><w:t>one</w:t></w:r></w:p><w:p><w:r><w:t>tw</w:t></w:r></w:p>"
                     "<w:p><w:r><w:t>four</w:t></w:r></w:p></w:body></w:document>"},
        {"a paragraph of runs: the runs after the gap stay in it",
         kDocument + "<w:p><w:r><w:t>a</w:t></w:r><w:r><w:t>b",
         "c</w:t></w:r><w:r><w:t>d</w:t></w:r></w:p></w:body></w:document>",
         kDocument + "<w:p><w:r><w:t>a</w:t></w:r><w:r><w:t>b</w:t></w:r>"
                     "<w:r><w:t>d</w:t></w:r></w:p></w:body></w:document>"},
        {"only what follows the last unknown byte", kDocument + "<w:p/><w:p/>",
         std::string("<w:p><w:r>") + '\0' +
             "<w:t>x</w:t></w:r></w:p><w:p><w:r><w:t>y</w:t>"
             "</w:r></w:p></w:body></w:document>",
         kDocument + "<w:p/><w:p/><w:p><w:r><w:t>y</w:t></w:r></w:p></w:body></w:document>"},
        // A shape is not a list: the halves of two shapes are never made one;
        // the shape the gap fell in is closed, and the ones after it follow.
        {"a slide: shapes, never half of one under another",
         kSlide + "<p:sp><p:nvSpPr/></p:sp><p:sp><p:nvSpPr/><p:spPr>",
         "</p:spPr><p:txBody><a:p/></p:txBody></p:sp><p:sp><p:nvSpPr/></p:sp>"
         "</p:spTree></p:cSld></p:sld>",
         kSlide + "<p:sp><p:nvSpPr/></p:sp><p:sp><p:nvSpPr/><p:spPr></p:spPr></p:sp>"
                  "<p:sp><p:nvSpPr/></p:sp></p:spTree></p:cSld></p:sld>"},
        {"text cut inside a character or a reference keeps what was whole",
         kDocument + "<w:p/><w:p><w:r><w:t>caf\xC3", "</w:t></w:r></w:p></w:body></w:document>",
         kDocument + "<w:p/><w:p><w:r><w:t>caf</w:t></w:r></w:p></w:body></w:document>"},
        {"an entity reference cut short", kDocument + "<w:p/><w:p>a &amp; b &am",
         "</w:p></w:body></w:document>",
         kDocument + "<w:p/><w:p>a &amp; b </w:p></w:body></w:document>"},
        {"a start tag cut by the gap", kDocument + "<w:p/><w:p/><w:p w:a=\"1",
         "<w:p/></w:body></w:document>", kDocument + "<w:p/><w:p/><w:p/></w:body></w:document>"},
        // One paragraph on either side shows no list: the join is made higher.
        {"no list on either side", kDocument + "<w:p/><w:p w:a=\"1", "<w:p/></w:body></w:document>",
         kDocument + "<w:p/></w:body></w:document>"},
        {"no text after the gap reaches the root's end", kDocument + "<w:p/><w:p>",
         "<w:p>x</w:p><w:p>y", ""},
        {"after the gap, another root", kDocument + "<w:p/><w:p>", "</w:p></w:body></x:root>", ""},
        {"before the gap, an end tag nothing opened", kDocument + "<w:p/></w:r><w:p>",
         "</w:p></w:body></w:document>", ""},
        {"in UTF-16", std::string("\xFF\xFE<\0w\0>\0", 8), "</w>", ""},
    };
    for (const JoinCase& c : cases) {
        const std::string bytes = c.before + kGap + c.after;
        const std::optional<GapJoin> join = JoinAcrossGap(bytes, c.before.size());
        if (c.expected.empty()) {
            EXPECT_FALSE(join) << c.what;
            continue;
        }
        ASSERT_TRUE(join) << c.what;
        EXPECT_EQ(join->text, c.expected) << c.what;
        std::string why;
        EXPECT_TRUE(IsWellFormedXmlText(join->text, &why)) << c.what << ": " << why;
        // What was placed is the end of the text after the gap, as it stood.
        EXPECT_GT(join->placed, 0u) << c.what;
        EXPECT_LE(join->placed, c.after.size()) << c.what;
        EXPECT_TRUE(join->text.ends_with(bytes.substr(bytes.size() - join->placed))) << c.what;
    }
}

// A part nested deeper than any reader reads is not joined, on either side,
// and costs no more than its size to look at.
TEST(JoinAcrossGap, LeavesAPartNestedBeyondAnyReaderAlone) {
    std::string deep;
    for (int i = 0; i < 200000; ++i) {
        deep += "<a>";
    }
    std::string closing;
    for (int i = 0; i < 200000; ++i) {
        closing += "</a>";
    }
    EXPECT_FALSE(
        JoinAcrossGap(kDeclaration + deep + kGap + "</a></a>", kDeclaration.size() + deep.size()));
    EXPECT_FALSE(JoinAcrossGap(kDeclaration + "<a><a>" + kGap + closing, kDeclaration.size() + 6));
}

// The tokens a join reads: tags and their names, whatever stands in the
// attributes' quotes, and markup the text ends inside.
TEST(XmlTokenReader, ReadsTagsTextAndOtherMarkup) {
    const std::string text = "<?xml v?><a x='>' y=\"/\">t<!--<b>--><![CDATA[<c>]]><d/></a><e";
    XmlTokenReader reader(text);
    std::string seen;
    XmlToken token;
    while (reader.Next(&token)) {
        seen += "</>to"[token.kind];
        seen += std::string(token.name) + " ";
    }
    EXPECT_EQ(seen, "o <a t o o /d >a ");
    EXPECT_EQ(reader.next(), text.rfind('<'));
}

}  // namespace
}  // namespace mendora
