// NavigationPolicy_test.cpp -- where a window may go, and how scheme requests are read
#include "NavigationPolicy.h"

#include <gtest/gtest.h>

#include "Bridge.h"
#include "MimeType.h"
#include "PageScheme.h"

namespace engine {
namespace {

// Checks the pure text functions behind navigation and page requests: the verdict on an address,
// the cleaning of a request address, the type chosen for a path and the quoting of text for a
// script. No window or web view is created, so the tests run on strings alone. The first three
// walk tables of inputs with expected results.
TEST(NavigationPolicy, OnlyArchivePagesAreFollowedAndTheWebGoesToTheBrowser) {
    struct Case {
        const char* address;
        Navigation verdict;
    } cases[] = {
        {"this://app/corvalen/res_pptx/index.html", Navigation::Follow},
        {"about:blank", Navigation::Follow},
        {"https://example.org/help", Navigation::OpenInBrowser},
        {"HTTP://example.org/", Navigation::OpenInBrowser},
        {"mailto:someone@example.org", Navigation::OpenInBrowser},
        {"file:///etc/passwd", Navigation::Refuse},
        {"this://other/x.html", Navigation::Refuse},
        {"data:text/html,<p>x</p>", Navigation::Refuse},
        {"javascript:alert(1)", Navigation::Refuse},
        {"about:config", Navigation::Refuse},
    };
    for (const Case& c : cases) {
        // The trace puts the address in a failure message, since the loop shares one EXPECT_EQ
        // line.
        SCOPED_TRACE(c.address);
        EXPECT_EQ(ClassifyNavigation(c.address), c.verdict);
    }
}

// The rows go from an address that passes through unchanged to one that is rejected. In the
// second, the cut at "?" takes the fragment along, as it comes later in the text.
TEST(PageScheme, RequestAddressDropsQueryAndFragmentAndDecodesEscapes) {
    struct Case {
        const char* uri;
        const char* address;
    } cases[] = {
        {"this://app/a/b.html", "this://app/a/b.html"},
        {"this://app/a/b.html?x=1#top", "this://app/a/b.html"},
        {"this://app/a%20b/c.css", "this://app/a b/c.css"},
        {"this://app/a%00b", ""},  // NUL never reaches a lookup
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri);
        EXPECT_EQ(RequestAddress(c.uri), c.address);
    }
}

// Full addresses and bare relative paths are mixed because just the part after the last slash
// counts. The last three rows reach the fallback by different ways: no dot at all, a dot in a
// directory name only, and an extension the table lacks.
TEST(PageScheme, MimeTypeFollowsTheExtensionInAnyCase) {
    struct Case {
        const char* path;
        const char* type;
    } cases[] = {
        {"this://app/x/index.html", "text/html"},
        {"msgbox.HTM", "text/html"},
        {"css/index.css", "text/css"},
        {"tis/micro-chart.js", "text/javascript"},
        {"img/logo.SVG", "image/svg+xml"},
        {"a.png", "image/png"},
        {"config", "application/octet-stream"},
        {"dir.d/resdef", "application/octet-stream"},
        {"a.unknown", "application/octet-stream"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(MimeTypeForPath(c.path), c.type);
    }
}

TEST(Bridge, ScriptStringLiteralCannotEndTheStringOrTheScript) {
    EXPECT_EQ(ScriptStringLiteral("{\"a\":\"b\\\\\"}"),
              "\"{\\u0022a\\u0022:\\u0022b\\u005c\\u005c\\u0022}\"");
    EXPECT_EQ(ScriptStringLiteral("</script>\n"), "\"\\u003c/script>\\u000a\"");
    // The three bytes are UTF-8 for U+2028, a line separator, which must come out as one escape
    // and not three.
    EXPECT_EQ(ScriptStringLiteral("x\xE2\x80\xA8y"), "\"x\\u2028y\"");
}

}  // namespace
}  // namespace engine
