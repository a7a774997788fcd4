// TextEscape.cpp -- JSON and terminal escapes for names that may hold any byte
#include "TextEscape.h"

#include <cstdio>

#include "Utf16.h"

namespace platform {
namespace {

// Decoding as the program decodes entry names turns every byte that is not
// valid UTF-8 into U+DC80..U+DCFF; valid UTF-8 never decodes to a lone
// surrogate, so the two cannot be confused.
bool IsEscapedByte(char16_t unit) {
    return unit >= 0xDC80 && unit <= 0xDCFF;
}

// Control characters, and the bidirectional embeddings, overrides and
// isolates (U+202A-U+202E, U+2066-U+2069), which make a terminal show the
// text after them in another order: "report\u202Excod.pptx" would read as
// "reportdocx.pptx".
bool IsControl(char32_t cp) {
    return cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F) ||
           (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

std::string Hex(const char* format, unsigned value) {
    char text[12];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Calls visit(codePoint, escapedByte) for each character of the decoded text:
// escapedByte is true for a byte that was not valid UTF-8 (cp is the byte).
template <typename Visit>
void ForEachCharacter(std::string_view bytes, Visit visit) {
    const std::u16string units = platform::Utf8ToUtf16(bytes);
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        if (IsEscapedByte(unit)) {
            visit(char32_t(unit - 0xDC00), true);
        } else if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size()) {
            visit(0x10000 + ((char32_t(unit) - 0xD800) << 10) + (units[i + 1] - 0xDC00), false);
            ++i;
        } else {
            visit(char32_t(unit), false);
        }
    }
}

std::string Utf8Of(char32_t cp) {
    std::u16string units;
    if (cp >= 0x10000) {
        units += char16_t(0xD800 + ((cp - 0x10000) >> 10));
        units += char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
        units += char16_t(cp);
    }
    return platform::Utf16ToUtf8(units);
}

}  // namespace

std::string JsonString(std::string_view bytes) {
    std::string out = "\"";
    ForEachCharacter(bytes, [&](char32_t cp, bool escapedByte) {
        if (escapedByte) {
            out += Hex("\\udc%02x", unsigned(cp));
        } else if (cp == '"' || cp == '\\') {
            out += '\\';
            out += char(cp);
        } else if (cp == '\n') {
            out += "\\n";
        } else if (cp == '\t') {
            out += "\\t";
        } else if (IsControl(cp)) {
            out += Hex("\\u%04x", unsigned(cp));
        } else {
            out += Utf8Of(cp);
        }
    });
    return out + "\"";
}

std::string TerminalText(std::string_view bytes, bool keepLineBreaks) {
    std::string out;
    ForEachCharacter(bytes, [&](char32_t cp, bool escapedByte) {
        if (keepLineBreaks && (cp == '\n' || cp == '\t') && !escapedByte) {
            out += char(cp);
        } else if (escapedByte || cp < 0x20 || cp == 0x7F) {
            out += Hex("\\x%02x", unsigned(cp));
        } else if (IsControl(cp)) {
            out += Hex("\\u%04x", unsigned(cp));
        } else {
            out += Utf8Of(cp);
        }
    });
    return out;
}

}  // namespace platform
