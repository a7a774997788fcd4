/*
 * Runs FirstMarkupFault over a table of short documents and compares the exact byte offset it
 * returns, or nullopt where the text holds no fault or does not start as XML.
 */
#include "MarkupFault.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace plexarc {
namespace {

std::optional<uint64_t> Fault(const std::string& text) {
    return FirstMarkupFault({reinterpret_cast<const unsigned char*>(text.data()), text.size()});
}

TEST(FirstMarkupFault, PointsAtTheFirstByteNoDocumentHolds) {
    const std::string head = "<?xml version=\"1.0\"?><a:sld xmlns:a=\"urn:x\"><a:t>";
    struct Case {
        const char* what;
        std::string text;
        // Counted from the first byte of the text, a byte-order mark included. For a mismatched
        // end tag it is the tag's name, not its less-than sign: in the last case 3 bytes of mark,
        // 6 of start tags and 2 of end-tag opening put it at 11.
        std::optional<uint64_t> fault;
    } cases[] = {
        {"whole", head + "text</a:t></a:sld>", std::nullopt},
        {"cut short: no fault yet", head + "text</a:t></a:s", std::nullopt},
        {"end tag of another element", head + "text</a:x></a:sld>", head.size() + 6},
        {"a less-than sign in a value", head + "</a:t><a:r v=\"<\"/></a:sld>", head.size() + 14},
        {"a control byte in the text", head + "te\x01xt</a:t></a:sld>", head.size() + 2},
        {"a second root", head + "</a:t></a:sld><b/>", head.size() + 14},
        {"not XML at all: a picture", "\x89PNG\r\n\x1a\n<junk", std::nullopt},
        {"byte-order mark then XML", "\xEF\xBB\xBF<r><x></r>", 11},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Fault(c.text), c.fault) << c.what;
    }
}

}  // namespace
}  // namespace plexarc
