// XmlEncoding_test.cpp -- a part is read in the encoding it declares, whole or mended
#include "XmlEncoding.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include "CPowerpoint.h"
#include "MendXmlPart.h"
#include "RecoveryReport.h"
#include "XmlWellFormed.h"
#include "testing/DamagedDeck.h"
#include "testing/Workspace.h"

namespace mendora {
namespace {

using testing::Workspace;

// `utf8` in `encoding`, as a writer in that encoding would have written it.
std::string Encoded(const std::string& utf8, const char* encoding) {
    const iconv_t cd = ::iconv_open(encoding, "UTF-8");
    EXPECT_NE(cd, iconv_t(-1)) << encoding;
    std::string out(utf8.size() * 4 + 8, '\0');
    char* in = const_cast<char*>(utf8.data());
    char* to = out.data();
    size_t inLeft = utf8.size(), outLeft = out.size();
    EXPECT_NE(::iconv(cd, &in, &inLeft, &to, &outLeft), size_t(-1)) << encoding;
    ::iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

std::string Declared(const char* encoding, const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"" + std::string(encoding) + "\"?>" + body;
}

constexpr char kBody[] =
    "<p:sld xmlns:p=\"urn:p\"><p:t a=\"caf\xC3\xA9\">na\xC3\xAFve \xC3\xBC</p:t></p:sld>";
// With an em dash, which windows-1252 has at 0x97, where ISO-8859-1 has a control.
constexpr char kDashBody[] =
    "<p:sld xmlns:p=\"urn:p\"><p:t a=\"caf\xC3\xA9\">na\xC3\xAFve \xE2\x80\x94</p:t></p:sld>";

struct EncodingCase {
    const char* label;
    std::string bytes;
    bool wellFormed;
};

std::vector<EncodingCase> Cases() {
    const std::string cp1252 = Encoded(Declared("windows-1252", kDashBody), "WINDOWS-1252");
    std::string undefined = cp1252;
    undefined.insert(undefined.find("na"), "\x81");  // no character in windows-1252
    const std::string utf32 = Encoded("\xEF\xBB\xBF" + Declared("UTF-32", kBody), "UTF-32LE");
    return {
        {"windows-1252", cp1252, true},
        {"ISO-8859-15", Encoded(Declared("ISO-8859-15", kBody), "ISO-8859-15"), true},
        {"UTF-32, little-endian with its mark", utf32, true},
        {"UTF-32, big-endian without a mark", Encoded(Declared("UTF-32BE", kBody), "UTF-32BE"),
         true},
        {"EBCDIC", Encoded(Declared("IBM037", kBody), "IBM037"), true},
        {"Shift_JIS",
         Encoded(Declared("Shift_JIS", "<r>\xE6\x97\xA5\xE6\x9C\xAC</r>"), "SHIFT_JIS"), true},
        {"windows-1252 with a byte it does not define", undefined, false},
        {"UTF-32 cut inside a character", utf32.substr(0, utf32.size() - 2), false},
        {"UTF-8 bytes declared as nothing anyone knows", Declared("x-no-such-encoding", kBody),
         false},
        {"windows-1252 bytes read as UTF-8 (no declaration)", Encoded(kBody, "WINDOWS-1252"),
         false},
    };
}

// Whole parts in any encoding a reader reads pass the strict check, fed in any
// pieces; bytes that are not of the declared encoding do not.
TEST(XmlEncoding, StrictCheckReadsTheDeclaredEncoding) {
    for (const EncodingCase& c : Cases()) {
        SCOPED_TRACE(c.label);
        std::string why;
        EXPECT_EQ(IsWellFormedXmlText(c.bytes, &why), c.wellFormed) << why;
        for (const size_t piece : {size_t(1), size_t(7), size_t(31)}) {
            SCOPED_TRACE(piece);
            CheckXmlStream check;
            bool ok = true;
            for (size_t at = 0; at < c.bytes.size(); at += piece) {
                ok = check.Feed(c.bytes.data() + at, std::min(piece, c.bytes.size() - at)) && ok;
            }
            EXPECT_EQ(ok && check.Finish(), c.wellFormed) << check.Reason();
        }
    }
}

// A sound deck whose slides are in other encodings comes out byte for byte,
// every part reported whole.
TEST(XmlEncoding, WholePartsInOtherEncodingsAreKeptAsTheyAre) {
    Workspace ws;
    ws.Add("_rels/.rels", testing::kDeckRootRels);
    ws.Add(
        "ppt/presentation.xml",
        "<p:presentation xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"/>");
    std::vector<std::pair<std::string, std::string>> slides;
    int n = 0;
    for (const EncodingCase& c : Cases()) {
        if (c.wellFormed) {
            slides.emplace_back("ppt/slides/slide" + std::to_string(++n) + ".xml", c.bytes);
            ws.Add(slides.back().first, slides.back().second);
        }
    }
    ws.WriteSalvageRecord();
    CPowerpoint file;
    ws.Attach(file);
    testing::CapturedDiagnostics quiet;
    file.RepairPackage();
    for (const auto& [name, bytes] : slides) {
        EXPECT_EQ(ws.Read(name), bytes) << name;
    }
    EXPECT_TRUE(file.outcome.contentParts.mended.empty());
    EXPECT_TRUE(file.outcome.contentParts.leftOut.empty());
    for (const PartRecovery& part : BuildRecoveryReport(file).parts) {
        if (part.name != "[Content_Types].xml") {
            EXPECT_STREQ(RecoveryFateName(part.fate), "whole") << part.name;
        }
    }
}

// A cut part in another encoding is mended from its text in that encoding,
// and written as UTF-8, as its new declaration says.
TEST(XmlEncoding, CutPartsAreMendedFromTheirDeclaredEncoding) {
    const std::string whole =
        Declared("windows-1252", "<r><a>caf\xC3\xA9</a><b>na\xC3\xAFve</b></r>");
    const struct {
        const char* encoding;
        std::string bytes;
    } cases[] = {
        {"windows-1252", Encoded(whole, "WINDOWS-1252")},
        {"UTF-16LE", Encoded("\xEF\xBB\xBF<?xml version=\"1.0\" "
                             "encoding=\"UTF-16\"?><r><a>caf\xC3\xA9</a><b>na\xC3\xAFve</b></r>",
                             "UTF-16LE")},
        {"UTF-32BE",
         Encoded(Declared("UTF-32BE", "<r><a>caf\xC3\xA9</a><b>na\xC3\xAFve</b></r>"), "UTF-32BE")},
        {"IBM037",
         Encoded(Declared("IBM037", "<r><a>caf\xC3\xA9</a><b>na\xC3\xAFve</b></r>"), "IBM037")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding);
        // Cut one byte into the "ï" of "naïve" (or just before it).
        const size_t unit = std::string_view(c.encoding).starts_with("UTF-32")   ? 4
                            : std::string_view(c.encoding).starts_with("UTF-16") ? 2
                                                                                 : 1;
        const std::string cut = c.bytes.substr(0, c.bytes.size() - 10 * unit - 1);
        std::string mended, why;
        ASSERT_TRUE(MendXmlPart(cut, &mended, &why)) << why;
        EXPECT_EQ(mended,
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                  "<r><a>caf\xC3\xA9</a><b>na</b></r>");
    }
}

}  // namespace
}  // namespace mendora
