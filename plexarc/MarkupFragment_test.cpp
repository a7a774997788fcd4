// MarkupFragment_test.cpp -- where text that starts anywhere in a document stops being markup
#include "MarkupFragment.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace plexarc {
namespace {

// Where `text`, fed in pieces of `piece` bytes, breaks; nullopt when it does not.
std::optional<uint64_t> BreaksAt(const std::string& text, size_t piece) {
    MarkupFragment markup;
    for (size_t at = 0; at < text.size(); at += piece) {
        const std::string part = text.substr(at, piece);
        if (!markup.Feed(
                std::span(reinterpret_cast<const unsigned char*>(part.data()), part.size()))) {
            return markup.BrokeAt();
        }
    }
    return std::nullopt;
}

const std::string kSound =
    "<?xml version=\"1.0\"?>\r\n<p:sld xmlns:p=\"urn:p\"><!-- a note --><p:t a='1' b = \"x &amp; "
    "y\">caf\xC3\xA9 &lt;&#233;&#x1F600;</p:t><p:e/><![CDATA[<not a tag>]]><?pi data?></p:sld>";

TEST(MarkupFragment, ReadsAWriterTextInAnyPieces) {
    for (size_t piece = 1; piece <= kSound.size(); ++piece) {
        EXPECT_EQ(BreaksAt(kSound, piece), std::nullopt) << "pieces of " << piece;
    }
    // Starting anywhere: what comes before the first '<', and end tags of
    // elements opened before it, are taken as they come.
    EXPECT_EQ(BreaksAt("ing text</a:t></a:r><a:r><a:t>more</a:t></a:r></a:p>", 5), std::nullopt);
}

TEST(MarkupFragment, TellsWhereTheMarkupBreaks) {
    const struct {
        const char* what;
        std::string text;
        uint64_t at;
    } cases[] = {
        {"an end tag that closes what was not opened", "x<a><b>t</a></b>", 8},
        {"an attribute without quotes", "<a><b c=1/></a>", 3},
        {"two attributes without a space", "<a b=\"1\"c=\"2\"/>", 0},
        {"a '<' in an attribute's value", "<a><b c=\"<\"/></a>", 3},
        {"a control character in text", std::string("<a>te\x01xt</a>"), 5},
        {"an unfinished reference", "<a>fish &amp chips</a>", 8},
        {"a declaration inside a document", "<a><!DOCTYPE a></a>", 3},
        {"a '<' that starts no tag", "<a>1 < 2</a>", 5},
    };
    for (const auto& c : cases) {
        for (const size_t piece : {size_t(1), size_t(3), c.text.size()}) {
            EXPECT_EQ(BreaksAt(c.text, piece), c.at) << c.what << ", pieces of " << piece;
        }
    }
}

}  // namespace
}  // namespace plexarc
