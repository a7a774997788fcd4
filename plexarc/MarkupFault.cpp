// MarkupFault.cpp -- expat, without namespaces (a damaged prefix is found by the
// structure around it), reports where it stopped
#include "MarkupFault.h"

#include <expat.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string_view>

#include "platform/Text.h"

namespace plexarc {
namespace {

bool IsSpace(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Takes any byte from 0x80 up as part of a UTF-8 name, without decoding the character.
bool IsNameStart(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
}

struct ParserFree {
    void operator()(XML_Parser p) const { XML_ParserFree(p); }
};

}  // namespace

bool StartsAsXml(std::span<const unsigned char> text) {
    size_t i = 0;
    if (text.size() >= 3 && text[0] == 0xEF && text[1] == 0xBB && text[2] == 0xBF) {
        i = 3;
    }
    while (i < text.size() && IsSpace(text[i])) {
        ++i;
    }
    // Needs two bytes, so a lone "<" is not enough. Text that opens with "<!", a comment or a
    // document type, is refused too.
    return i + 1 < text.size() && text[i] == '<' &&
           (text[i + 1] == '?' || IsNameStart(text[i + 1]));
}

bool DeclaresUtf8(std::span<const unsigned char> text) {
    // Looks at the first 1024 bytes only; a declaration that doesn't close within them counts as
    // absent, which means UTF-8.
    const std::string_view head(reinterpret_cast<const char*>(text.data()),
                                std::min<size_t>(text.size(), 1024));
    const size_t start = head.find("<?xml");
    const size_t end = head.find("?>");
    if (start == std::string_view::npos || end == std::string_view::npos || end < start) {
        return true;
    }
    const std::string_view declaration = head.substr(start, end - start);
    const size_t at = declaration.find("encoding");
    if (at == std::string_view::npos) {
        return true;
    }
    const size_t quote = declaration.find_first_of("\"'", at);
    if (quote == std::string_view::npos) {
        return false;
    }
    // The closing quote must be of the same kind as the opening one. Without it, the name runs to
    // the end of the declaration.
    const size_t close = declaration.find(declaration[quote], quote + 1);
    const std::string_view name = declaration.substr(
        quote + 1, close == std::string_view::npos ? std::string_view::npos : close - quote - 1);
    return platform::EqualsIgnoringAsciiCase(name, "utf-8") ||
           platform::EqualsIgnoringAsciiCase(name, "utf8");
}

std::optional<uint64_t> FirstMarkupFault(std::span<const unsigned char> text) {
    if (!StartsAsXml(text)) {
        return std::nullopt;
    }
    std::unique_ptr<XML_ParserStruct, ParserFree> parser(XML_ParserCreate(nullptr));
    if (!parser) {
        return std::nullopt;
    }
    // Fed in pieces: expat takes an int length.
    constexpr size_t kPiece = size_t(1) << 24;
    for (size_t at = 0;; at += kPiece) {
        // `at` never passes the text's size, because the loop ends with the piece that reaches it.
        // A text of 2^24 + 5 bytes goes in as 2^24 and then 5.
        const size_t length = std::min(kPiece, text.size() - at);
        // Never told the text ends: one cut short has no fault.
        if (XML_Parse(parser.get(), reinterpret_cast<const char*>(text.data() + at), int(length),
                      false) == XML_STATUS_ERROR) {
            const XML_Index index = XML_GetCurrentByteIndex(parser.get());
            // Expat counts from the start of the document, not of the piece, so `at` is not added.
            // A negative index means it has no position; the text's end is given instead.
            return index < 0 ? text.size() : std::min<uint64_t>(uint64_t(index), text.size());
        }
        if (at + length == text.size()) {
            return std::nullopt;
        }
    }
}

}  // namespace plexarc
