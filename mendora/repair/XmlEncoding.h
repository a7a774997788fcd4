// XmlEncoding.h -- read an XML part in the encoding it declares, not as UTF-8 alone
//
// A part may be written in any encoding its declaration names ("windows-1252",
// "UTF-32", "IBM037"), and readers take it. expat reads UTF-8, UTF-16,
// ISO-8859-1 and US-ASCII itself; for the rest:
//   - an encoding of one byte per character that keeps ASCII where XML needs it
//     (windows-1252, ISO-8859-x, KOI8-R...) is taught to expat through its
//     unknown-encoding handler, with a table iconv fills: the parser still
//     reads the part's own bytes, so byte offsets stay the part's;
//   - any other encoding iconv reads (UTF-32, EBCDIC, Shift_JIS...) is
//     converted to UTF-8 first, as it streams, and expat told so.
#pragma once

#include <expat.h>
#include <iconv.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace mendora {

// How a document's bytes are to be handed to expat, from its first bytes
// (XML 1.0 Appendix F: a byte order mark, the "<?xml" in UTF-32, UTF-16,
// EBCDIC or ASCII) and the encoding its declaration names.
struct XmlByteForm {
    // The encoding, as iconv names it ("UTF-8", "UTF-16LE", "windows-1252",
    // "UTF-32BE", "IBM037"...).
    std::string encoding = "UTF-8";
    // Whether expat reads the bytes as they are (UTF-8, UTF-16, its own
    // encodings, those TeachEncodings teaches it, and those no one knows,
    // which it then refuses); else they are converted to UTF-8 for it.
    bool expatReads = true;
};

// How many leading bytes SniffXmlByteForm needs at most: enough for any
// declaration a part carries; a longer one is read as UTF-8 would be.
inline constexpr size_t kXmlSniffBytes = 1024;

// The form of a document starting with `head`. `complete` says that `head`
// holds all the document has (or kXmlSniffBytes of it); until then *known may
// come back false for "not yet known: more bytes".
XmlByteForm SniffXmlByteForm(std::string_view head, bool complete, bool* known);

// Lets `parser` read the one-byte encodings iconv knows (see above).
void TeachEncodings(XML_Parser parser);

// Converts to UTF-8 as the bytes arrive, a piece at a time.
class Utf8Converter {
public:
    // False from IsOpen() when iconv does not know `from`.
    explicit Utf8Converter(const std::string& from);
    ~Utf8Converter();
    Utf8Converter(const Utf8Converter&) = delete;
    Utf8Converter& operator=(const Utf8Converter&) = delete;

    bool IsOpen() const { return cd_ != iconv_t(-1); }
    // Appends the UTF-8 of `bytes` to *out; a sequence cut at the end of the
    // piece waits for the next one. False at the first byte that is not of
    // the encoding (what came before it is in *out); `last` also refuses a
    // sequence the end of the document cut.
    bool Convert(std::string_view bytes, bool last, std::string* out);

private:
    iconv_t cd_;
    std::string pending_;
};

// The UTF-8 of a whole part held in memory, in whatever encoding it is
// (SniffXmlByteForm; UTF-16 by its byte order mark or its "<?"), up to the
// first byte that is not of its encoding; without a byte order mark. A part
// already in UTF-8 (or with a form that cannot be read) comes back as it is.
std::string XmlPartAsUtf8(std::string_view bytes);

}  // namespace mendora
