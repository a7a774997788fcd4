// MarkupFault.cpp -- expat, without namespaces (a damaged prefix is found by the
// structure around it), reports where it stopped
#include "MarkupFault.h"

#include <expat.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace plexarc {
namespace {

bool IsSpace(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsNameStart(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
}

// A UTF-8 byte-order mark and white space, then "<?" or "<" and a name.
bool StartsAsXml(std::span<const unsigned char> text) {
    size_t i = 0;
    if (text.size() >= 3 && text[0] == 0xEF && text[1] == 0xBB && text[2] == 0xBF) {
        i = 3;
    }
    while (i < text.size() && IsSpace(text[i])) {
        ++i;
    }
    return i + 1 < text.size() && text[i] == '<' &&
           (text[i + 1] == '?' || IsNameStart(text[i + 1]));
}

struct ParserFree {
    void operator()(XML_Parser p) const { XML_ParserFree(p); }
};

}  // namespace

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
        const size_t length = std::min(kPiece, text.size() - at);
        // Never told the text ends: one cut short has no fault.
        if (XML_Parse(parser.get(), reinterpret_cast<const char*>(text.data() + at), int(length),
                      false) == XML_STATUS_ERROR) {
            const XML_Index index = XML_GetCurrentByteIndex(parser.get());
            return index < 0 ? text.size() : std::min<uint64_t>(uint64_t(index), text.size());
        }
        if (at + length == text.size()) {
            return std::nullopt;
        }
    }
}

}  // namespace plexarc
