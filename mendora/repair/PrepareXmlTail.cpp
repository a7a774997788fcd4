// PrepareXmlTail.cpp -- keep the part of a damaged XML part's bytes that can be read as text
#include "PrepareXmlTail.h"

#include <cstdint>
#include <utility>

namespace mendora {

namespace {

// Length of the well-formed UTF-8 sequence at the start of `s` (which is not
// empty), or 0 when it is cut off, overlong, a surrogate or beyond U+10FFFF.
size_t Utf8SequenceLength(std::string_view s) {
    const auto b = [&](size_t i) { return uint8_t(s[i]); };
    const uint8_t lead = b(0);
    if (lead < 0x80) {
        return 1;
    }
    size_t length = 0;
    uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (s.size() < length || b(1) < low || b(1) > high) {
        return 0;
    }
    for (size_t i = 2; i < length; ++i) {
        if (b(i) < 0x80 || b(i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

// A character XML 1.0 does not allow anywhere, even as text.
bool IsForbiddenChar(std::string_view sequence) {
    if (sequence.size() == 1) {
        const char c = sequence[0];
        return uint8_t(c) < 0x20 && c != '\t' && c != '\n' && c != '\r';
    }
    // U+FFFE and U+FFFF
    return sequence == "\xEF\xBF\xBE" || sequence == "\xEF\xBF\xBF";
}

std::string ReadableUtf8(std::string_view bytes) {
    std::string kept;
    kept.reserve(bytes.size());
    size_t at = 0;
    while (at < bytes.size() && bytes[at] != '\0') {
        const size_t length = Utf8SequenceLength(bytes.substr(at));
        if (length == 0) {
            break;
        }
        const std::string_view sequence = bytes.substr(at, length);
        if (!IsForbiddenChar(sequence)) {
            kept += sequence;
        }
        at += length;
    }
    return kept;
}

// "]]>" for a CDATA section the cut left open; its text up to the cut stays
// (without a half-written "]]", which was the start of its end).
bool CloseOpenCdata(std::string& text) {
    const size_t open = text.rfind("<![CDATA[");
    if (open == std::string::npos || text.find("]]>", open) != std::string::npos) {
        return false;
    }
    for (int i = 0; i < 2 && text.size() > open + 9 && text.back() == ']'; ++i) {
        text.pop_back();
    }
    text += "]]>";
    return true;
}

// More attributes (namespace declarations included) than any real part puts on
// one element. libxml2 checks each new attribute against all earlier ones of
// its element, and its tree appends each to the end of a list, so an element
// with a hundred thousand of them costs minutes.
constexpr size_t kMaxAttributesPerTag = 1000;

// Skips from `at` (just inside a "<") past what starts there, counting the
// attributes of a start tag; returns the offset after it, or npos when the
// text ends first.
size_t SkipMarkup(std::string_view text, size_t at, size_t* attributes) {
    static constexpr std::pair<std::string_view, std::string_view> kSkipped[] = {
        {"!--", "-->"}, {"![CDATA[", "]]>"}, {"?", "?>"}, {"!", ">"}};
    for (const auto& [open, close] : kSkipped) {
        if (text.substr(at, open.size()) == open) {
            const size_t end = text.find(close, at + open.size());
            return end == std::string_view::npos ? end : end + close.size();
        }
    }
    char quote = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (quote != 0) {
            quote = c == quote ? 0 : quote;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '=') {
            ++*attributes;
        } else if (c == '>') {
            return at + 1;
        }
    }
    return std::string_view::npos;
}

// Ends the text before the first start tag with more attributes than that, as
// if the damage began there.
void CutAtCrowdedStartTag(std::string& text) {
    size_t at = 0;
    while ((at = text.find('<', at)) != std::string::npos) {
        size_t attributes = 0;
        const size_t next = SkipMarkup(text, at + 1, &attributes);
        if (attributes > kMaxAttributesPerTag) {
            text.resize(at);
            return;
        }
        at = next;
    }
}

void DropCutTail(std::string& text) {
    const size_t lastOpen = text.rfind('<');
    if (lastOpen != std::string::npos && text.find('>', lastOpen) == std::string::npos) {
        text.resize(lastOpen);
        return;
    }
    // Text after the last tag: a reference cut before its ';' names nothing.
    const size_t lastClose = text.rfind('>');
    const size_t amp = text.rfind('&');
    if (amp != std::string::npos && (lastClose == std::string::npos || amp > lastClose) &&
        text.find(';', amp) == std::string::npos) {
        text.resize(amp);
    }
}

}  // namespace

std::string PrepareXmlTail(std::string_view utf8) {
    std::string text = ReadableUtf8(utf8);
    CutAtCrowdedStartTag(text);
    if (!CloseOpenCdata(text)) {
        DropCutTail(text);
    }
    return text;
}

}  // namespace mendora
