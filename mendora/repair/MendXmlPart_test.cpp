// MendXmlPart_test.cpp -- mending cut and malformed XML parts, and hostile ones in bounded time
#include "MendXmlPart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "XmlWellFormed.h"
#include "platform/Files.h"
#include "platform/testing/CostBound.h"
#include "platform/testing/ScratchFolder.h"

namespace mendora {
namespace {

// Runs MendXmlPart over tables of small damaged parts and compares the whole output text, then
// over generated large or deep ones where size, nesting and CPU time are bounded. The tests call
// the mend through Mend, which also checks the link between the return value and the output and
// runs IsWellFormedXmlText on what came back; the limits test calls MendXmlPart directly because
// it needs the reason text and its own limits. The costly inputs go through MendTimed, which wraps
// Mend with a clock. The tests share no state beyond the two expected declarations, so they may
// run in any order.
const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
// Expected when the damaged part itself declared standalone="yes"; the mend carries that over,
// while a part without it gets kDeclaration.
const std::string kStandalone = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";

struct MendCase {
    const char* name;
    // A std::string rather than a C string, because some inputs hold zero bytes and are built with
    // an explicit length.
    std::string decoded;
    std::string expected;  // the whole mended part; empty when nothing can be made of it
};

// Mends, and checks that a result is always well-formed.
std::string Mend(const std::string& decoded, bool* mendedOk = nullptr) {
    std::string mended, why;
    const bool ok = MendXmlPart(decoded, &mended, &why);
    // The return value and the output must agree: true goes with text, false with an empty string.
    // A mend that failed but left half a document behind would be caught here.
    EXPECT_EQ(ok, !mended.empty()) << why;
    if (ok) {
        // The check reuses `why`, so the message printed on failure is the checker's reason and
        // not the mend's.
        EXPECT_TRUE(IsWellFormedXmlText(mended, &why)) << why << "\n" << mended;
    }
    // Callers that compare only the text pass no pointer, since an empty result already tells them
    // the mend failed.
    if (mendedOk != nullptr) {
        *mendedOk = ok;
    }
    return mended;
}

TEST(MendXmlPart, ClosesAPartCutAnywhere) {
    // Ends with p:txBody, p:sp, p:spTree, p:cSld and p:sld still open. The slide case appends a
    // second paragraph cut inside its text, so eight end tags must be supplied, innermost first.
    const std::string slide =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<p:sld xmlns:a=\"http://a\" xmlns:r=\"http://r\" xmlns:p=\"http://p\"><p:cSld><p:spTree>"
        "<p:sp><p:txBody><a:p><a:r><a:t>Hello</a:t></a:r></a:p>";
    // A construct that was cut is dropped whole if it is markup (a tag, comment, reference or
    // instruction), but the part of a text or CDATA section already read is kept, CDATA as escaped
    // text. So `a &amp; b &am` keeps `a &amp; b ` with its last space. In the case with zeros, the
    // length 11 is the 7 bytes of `<r><x/>` and 4 zeros; without it the string would end at the
    // first zero.
    const MendCase cases[] = {
        {"inside a two-byte sequence", "<a:t xmlns:a=\"u\">caf\xC3",
         kDeclaration + "<a:t xmlns:a=\"u\">caf</a:t>"},
        {"inside a three-byte sequence", "<t>12 \xE2\x82\xAC, 13 \xE2\x82",
         kDeclaration + "<t>12 \xE2\x82\xAC, 13 </t>"},
        {"inside a comment", "<r><x/><!-- a note <b>", kDeclaration + "<r><x/></r>"},
        {"inside a CDATA section", "<r><s><![CDATA[a<b & c]",
         kDeclaration + "<r><s>a&lt;b &amp; c</s></r>"},
        {"inside an attribute value", "<r><x a=\"1\"/><y b=\"2\" c=\"a",
         kDeclaration + "<r><x a=\"1\"/></r>"},
        {"inside a start tag", "<r><x>t</x><y", kDeclaration + "<r><x>t</x></r>"},
        {"inside an end tag", "<r><x>t</x", kDeclaration + "<r><x>t</x></r>"},
        {"inside an entity reference", "<r>a &amp; b &am", kDeclaration + "<r>a &amp; b </r>"},
        {"inside a character reference", "<r>a&#x4", kDeclaration + "<r>a</r>"},
        {"inside a processing instruction", "<r>t<?pi da", kDeclaration + "<r>t</r>"},
        {"inside text", "<r><x>long te", kDeclaration + "<r><x>long te</x></r>"},
        {"a slide with its namespaces", slide + "<a:p><a:r><a:t>Wor",
         kStandalone + slide.substr(slide.find("<p:sld")) + "<a:p><a:r><a:t>Wor</a:t></a:r></a:p>" +
             "</p:txBody></p:sp></p:spTree></p:cSld></p:sld>"},
        {"after a byte order mark", "\xEF\xBB\xBF<r><x>a", kDeclaration + "<r><x>a</x></r>"},
        {"zeros after the decoded bytes", std::string("<r><x/>\0\0\0\0", 11),
         kDeclaration + "<r><x/></r>"},
        {"garbage after the damage", "<r><a>ok</a>\xFF\xFE<b>lost</b></r>",
         kDeclaration + "<r><a>ok</a></r>"},
    };
    for (const MendCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Mend(c.decoded), c.expected);
    }
}

TEST(MendXmlPart, MendsWhatItsWriterGotWrong) {
    // An end tag that names an open ancestor closes what lies between (`</w:body>` closes w:p),
    // but one that matches nothing open ends the mend, so `<c>` is lost after `</b>`. The literal
    // after \x0B is split because a following b would be read as another hex digit. In the
    // namespace case `&#38;#38;` is an ampersand and then the plain text `#38;`, so it must come
    // out as `&amp;#38;` and not be resolved twice. The UTF-16 input is 12 bytes: a byte order
    // mark, `<r>`, U+20AC, and a lone high surrogate that is dropped.
    const MendCase cases[] = {
        {"stray end tag", "<r><a>1</a></b><c>2</c></r>", kDeclaration + "<r><a>1</a></r>"},
        {"unclosed elements", "<w:document xmlns:w=\"urn:w\"><w:body><w:p>x</w:body></w:document>",
         kDeclaration + "<w:document xmlns:w=\"urn:w\"><w:body><w:p>x</w:p></w:body></w:document>"},
        {"text after the root", "<r>1</r>tail<x/>", kDeclaration + "<r>1</r>"},
        {"forbidden control characters",
         "<r a=\"\x01\">a\x0B"
         "b</r>",
         kDeclaration + "<r a=\"\">ab</r>"},
        // Readers believe the declaration, so the mend does too.
        {"an encoding its writer did not use",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xC3\xA9</r>",
         kDeclaration + "<r>\xC3\x83\xC2\xA9</r>"},
        {"a document type",
         "<!DOCTYPE r [<!ENTITY e \"boom\"><!ATTLIST r d CDATA \"def\">]><r>x&e;y</r>",
         kDeclaration + "<r>xy</r>"},
        {"a document type holding a comment and an instruction",
         "<!DOCTYPE r [<!-- c --><?pi x?><!ATTLIST r a CDATA \"d\">]><!--k--><r/>",
         kDeclaration + "<!--k--><r/>"},
        {"white space from references", "<r a=\"&#10;&#9;&quot;\">&#13;]]&gt;</r>",
         kDeclaration + "<r a=\"&#10;&#9;&quot;\">&#13;]]&gt;</r>"},
        {"references in a namespace name and attributes",
         "<r xmlns:a=\"x&amp;y&#38;#38;\" a:b=\"&amp;&lt;&#38;#38;\">&amp;#38;</r>",
         kDeclaration + "<r xmlns:a=\"x&amp;y&amp;#38;\" a:b=\"&amp;&lt;&amp;#38;\">&amp;#38;</r>"},
        {"XML 1.1 control characters", "<?xml version=\"1.1\"?><r a=\"&#1;b\">x&#x1F;y</r>",
         kDeclaration + "<r a=\"b\">xy</r>"},
        {"undeclared entities", "<r><s>&e;</s><t>&e;x&f;</t>&g;</r>",
         kDeclaration + "<r><s/><t>x</t></r>"},
        {"comments and instructions kept", "<!--c--><?app x?><r><!--d--><?q?></r><!--e-->",
         kDeclaration + "<!--c--><?app x?><r><!--d--><?q?></r><!--e-->"},
        {"UTF-16 cut mid-character", std::string("\xFF\xFE<\0r\0>\0\xAC\x20\x3D\xD8", 12),
         kDeclaration + "<r>\xE2\x82\xAC</r>"},
        // A broken deflate stream decodes garbage before it fails: names with
        // a second colon, or an unbound prefix, go with what they hold.
        {"names no namespace-aware reader takes",
         "<a:r xmlns:a=\"urn:a\"><a:ok/><a:noa:rPr b=\"1\"><a:t>in it</a:t></a:noa:rPr>"
         "<q:x/><a:ok a:b:c=\"v\" q:d=\"w\" e=\"f\"/></a:r>",
         kDeclaration + "<a:r xmlns:a=\"urn:a\"><a:ok/><a:ok e=\"f\"/></a:r>"},
    };
    for (const MendCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Mend(c.decoded), c.expected);
    }
}

// A root counts only once its start tag is complete, so one cut inside its namespace value gives
// nothing. Text ahead of the root also ends the attempt, although a whole `<r/>` follows it.
TEST(MendXmlPart, LeavesNothingWhenThereIsNoRoot) {
    const MendCase cases[] = {
        {"nothing decoded", "", ""},
        {"only zeros", std::string(64, '\0'), ""},
        {"only a declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n",
         ""},
        {"a declaration cut", "<?xml version=\"1.", ""},
        {"a root start tag cut", "<?xml version=\"1.0\"?><p:sld xmlns:p=\"ur", ""},
        {"not XML", "PK\x03\x04 binary", ""},
        {"text before the root", "junk<r/>", ""},
    };
    for (const MendCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as true so that the check below passes only if Mend really stored the failure.
        bool ok = true;
        EXPECT_EQ(Mend(c.decoded, &ok), c.expected);
        EXPECT_FALSE(ok);
    }
}

TEST(MendXmlPart, EndsAtAnElementWithMoreAttributesThanAnyPartHas) {
    // Pins both sides of the bound: an element with 1000 attributes is kept, and one more makes it
    // and all that follows it lost.
    for (const int count : {1000, 1001}) {
        SCOPED_TRACE(count);
        std::string attributes;
        for (int i = 0; i < count / 2; ++i) {
            // Each round adds two, a namespace declaration and a plain attribute, so 500 rounds
            // make 1000 and the test fails if declarations are not counted. The quoted > must not
            // be taken for the end of the tag.
            attributes += " xmlns:n" + std::to_string(i) + "=\"u\" b" + std::to_string(i) + "='>'";
        }
        // Both counts give 500 rounds by integer division, so this adds the odd one, with an
        // equals sign in its value that must not count as another attribute.
        attributes += count % 2 == 0 ? "" : " c=\"=\"";
        const std::string mended = Mend("<r><x/><y" + attributes + "/><z/></r>");
        EXPECT_EQ(mended.find("<y ") != std::string::npos, count == 1000);
        // `<z/>` comes after the large element, so it shows whether the mend went on or stopped
        // there.
        EXPECT_EQ(mended.find("<z/>") != std::string::npos, count == 1000);
        EXPECT_NE(mended.find("<r><x/>"), std::string::npos);
    }
}

TEST(MendXmlPart, StopsAtItsLimits) {
    // Three repeated attributes make three errors, one in each element, so an error limit can be
    // placed exactly between them.
    const std::string twice = "<r><x a=\"1\" a=\"2\"/><y a=\"1\" a=\"2\"/><z a=\"1\" a=\"2\"/></r>";
    std::string mended, why;
    ASSERT_TRUE(MendXmlPart(twice, &mended, &why));
    // Of two attributes with the same name the first value wins, and the repeat alone does not
    // cost the element.
    EXPECT_EQ(mended, kDeclaration + "<r><x a=\"1\"/><y a=\"1\"/><z a=\"1\"/></r>");
    EXPECT_NE(why.find("redefined"), std::string::npos) << why;
    // Past the second error the rest of the part counts as lost.
    ASSERT_TRUE(MendXmlPart(twice, &mended, &why, {.maxErrors = 2}));
    // The element that raises the last allowed error is lost too: x had the first error and stays,
    // y had the second and goes with z.
    EXPECT_EQ(mended, kDeclaration + "<r><x a=\"1\"/></r>");
    // One byte below the part's size, so the limit is tested at its edge.
    EXPECT_FALSE(MendXmlPart(twice, &mended, &why, {.maxInputBytes = twice.size() - 1}));
    // `mended` still held the previous result, so this shows that a refused part clears it.
    EXPECT_TRUE(mended.empty());
    EXPECT_NE(why.find("too large"), std::string::npos) << why;
}

// A recovering parse opens an element for each start tag whose attributes
// are broken without counting it against its depth bound: so many of them
// made a part libxml2 then read only to its 256th level, losing the rest.
TEST(MendXmlPart, NeverNestsDeeperThanAReaderReads) {
    std::string broken = "<r>";
    for (int i = 0; i < 300; ++i) {
        // No tag gets its closing >, so the next < breaks it and 300 elements would nest if
        // nothing held them back.
        broken += "<x a=\"1\"";
    }
    const std::string mended = Mend(broken);
    size_t depth = 0, deepest = 0;
    // Counts levels by looking at what follows each <: a slash goes up one level, a letter goes
    // down one unless the tag ends in />. The XML declaration starts with a question mark and is
    // passed over. This works because the mended text holds no < outside markup.
    for (size_t at = mended.find('<'); at != std::string::npos; at = mended.find('<', at + 1)) {
        if (mended.compare(at, 2, "</") == 0) {
            --depth;
        } else if (std::isalpha(static_cast<unsigned char>(mended[at + 1])) &&
                   mended.compare(mended.find('>', at) - 1, 1, "/") != 0) {
            deepest = std::max(deepest, ++depth);
        }
    }
    EXPECT_LE(deepest, 256u);
    EXPECT_GT(deepest, 200u) << "what a reader reads is kept";
    // Mending the result again must change nothing; levels too deep for the parser would be
    // missing from the second output.
    EXPECT_EQ(Mend(mended), mended) << "read back whole";
}

// Hostile parts, run in-process: each must finish well within the bound and
// give a well-formed result (or none).
struct Timed {
    std::string mended;
    bool ok = false;
    double seconds = 0;
};

Timed MendTimed(const std::string& decoded) {
    Timed t;
    const double start = platform::testing::CpuSeconds();
    // The time taken includes the well-formedness check inside Mend, so the bound covers reading
    // the result back as well.
    t.mended = Mend(decoded, &t.ok);
    t.seconds = platform::testing::CpuSeconds() - start;
    return t;
}

TEST(MendXmlPart, ExpandsNoEntity) {
    std::string laughs = "<!DOCTYPE r [<!ENTITY l0 \"lol\">";
    // Each entity names the one before it ten times, so l9 stands for 10^9 copies of the three
    // letters in l0, about 3 GB if expanded.
    for (int i = 1; i <= 9; ++i) {
        laughs += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j) {
            laughs += "&l" + std::to_string(i - 1) + ";";
        }
        laughs += "\">";
    }
    laughs += "]><r>a&l9;b<x v=\"&l9;\"/></r>";
    const Timed t = MendTimed(laughs);
    EXPECT_LT(t.seconds, platform::testing::CostBound(2.0));
    // The reference is dropped in text and in the attribute value alike, while the element and the
    // attribute that held it stay.
    EXPECT_EQ(t.mended, kDeclaration + "<r>ab<x v=\"\"/></r>");
}

TEST(MendXmlPart, ReadsNothingOutsideThePart) {
    platform::testing::ScratchFolder dir;
    const std::string secret = dir / "secret.txt";
    ASSERT_TRUE(platform::WriteWholeFile(secret, "SECRET-MARKER"));
    // A second way to the marker: a DTD that declares the entity x, reached below through a
    // parameter entity and as an external subset.
    ASSERT_TRUE(
        platform::WriteWholeFile(dir / "evil.dtd", "<!ENTITY x SYSTEM \"file://" + secret + "\">"));
    const std::string url = "file://" + secret;
    const std::string forms[] = {
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"" + url + "\">]><r>&x;</r>",
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;</r>",
        "<!DOCTYPE r [<!ENTITY % p SYSTEM \"file://" + dir / "evil.dtd" + "\">%p;]><r>&x;</r>",
        "<!DOCTYPE r SYSTEM \"file://" + dir / "evil.dtd" + "\"><r>&x;</r>",
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"http://127.0.0.1:9/x\">]><r>&x;</r>",
        "<r xmlns:xi=\"http://www.w3.org/2001/XInclude\"><xi:include href=\"" + url +
            "\" parse=\"text\"/></r>",
    };
    for (const std::string& form : forms) {
        SCOPED_TRACE(form);
        const Timed t = MendTimed(form);
        // The mend must succeed here, or the searches below would pass on an empty result.
        EXPECT_TRUE(t.ok);
        // The search is case-sensitive on purpose of the XInclude form: its href is kept as plain
        // data and names secret.txt in lower case, so only the file's content can match.
        EXPECT_EQ(t.mended.find("SECRET"), std::string::npos) << t.mended;
        // Text that /etc/passwd holds on a usual Unix system.
        EXPECT_EQ(t.mended.find("root:"), std::string::npos) << t.mended;
        EXPECT_LT(t.seconds, platform::testing::CostBound(2.0));
    }
}

TEST(MendXmlPart, StaysBoundedOnHostileShapes) {
    std::string deep;
    for (int i = 0; i < 1000000; ++i) {
        deep += "<a>";
    }
    // The root is called root only in this input and the next, which is how the loop below picks
    // out the two whose exact result it knows. `<y/>` stands first so that something is left once
    // the huge element is dropped.
    std::string manyAttributes = "<root><y/><r";
    for (int i = 0; manyAttributes.size() < (size_t(1) << 20); ++i) {
        manyAttributes += " a" + std::to_string(i) + "=\"\"";
    }
    manyAttributes += "/></root>";
    std::string manyNamespaces = "<root><y/><r";
    for (int i = 0; manyNamespaces.size() < (size_t(1) << 20); ++i) {
        manyNamespaces += " xmlns:n" + std::to_string(i) + "=\"u" + std::to_string(i) + "\"";
    }
    manyNamespaces += "/></root>";
    std::string manyErrors = "<r>";
    while (manyErrors.size() < (size_t(1) << 20)) {
        // Seven bytes with an empty reference, an end tag that matches nothing and a < without a
        // name; repeated for a megabyte they far exceed the default maxErrors.
        manyErrors += "&;</x><";
    }
    const struct {
        const char* name;
        std::string decoded;
    } cases[] = {
        {"nested a million deep", deep},
        {"an attribute of 4 MB", "<r><x a=\"" + std::string(4 << 20, 'v') + "\"/><y/></r>"},
        {"an attribute of 2 MB in each of two elements",
         "<r><y a=\"" + std::string(2 << 20, 'v') + "\"/><x a=\"" + std::string(2 << 20, 'w') +
             "\"/></r>"},
        {"a name of 4 MB", "<r><y/><" + std::string(4 << 20, 'n') + "/></r>"},
        {"a megabyte of attributes", manyAttributes},
        {"a megabyte of namespaces", manyNamespaces},
        {"an error every few bytes", manyErrors},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Timed t = MendTimed(c.decoded);
        EXPECT_LT(t.seconds, platform::testing::CostBound(2.0));
        EXPECT_TRUE(t.ok);
        // Escaping and added end tags may make the result longer than the input, but only by a
        // fixed allowance and not by a multiple.
        EXPECT_LE(t.mended.size(), c.decoded.size() + 4 * 1024 * 1024);
        if (c.decoded.starts_with("<root>")) {
            EXPECT_EQ(t.mended, kDeclaration + "<root><y/></root>");
        }
        std::cout << "  " << c.name << ": " << t.seconds << " s, " << t.mended.size() << " bytes\n";
    }
}

}  // namespace
}  // namespace mendora
