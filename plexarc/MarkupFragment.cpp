// MarkupFragment.cpp -- the tokens of XML text read as they come: tags, text, comments
#include "MarkupFragment.h"

#include <cstddef>
#include <string_view>

namespace plexarc {
namespace {

constexpr size_t kNeedMore = 0;
constexpr size_t kBroken = SIZE_MAX;
// No writer's comment, CDATA section or tag is this long: text that makes one
// so is not markup.
constexpr size_t kLongestToken = size_t(1) << 20;
constexpr size_t kLongestReference = 12;  // "&#x10FFFF;", "&quot;"
// Nor is any document nested this deep, and the check holds no more than it.
constexpr size_t kDeepest = 4096;

bool IsNameStart(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
}

bool IsNameChar(unsigned char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool IsSpace(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A character XML forbids in text and attribute values.
bool IsForbidden(unsigned char c) {
    return c < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

// At text[at] == '&': the reference's length, kNeedMore, or kBroken.
size_t Reference(std::string_view text, size_t at) {
    size_t i = at + 1;
    if (i < text.size() && text[i] == '#') {
        ++i;
    }
    const size_t first = i;
    while (i < text.size() && i - at < kLongestReference && IsNameChar(uint8_t(text[i]))) {
        ++i;
    }
    if (i == text.size() && i - at < kLongestReference) {
        return kNeedMore;
    }
    return i > first && i < text.size() && text[i] == ';' ? i + 1 - at : kBroken;
}

// Markup that runs to `terminator`: its length from `at`, or kNeedMore.
size_t Through(std::string_view text, size_t at, std::string_view terminator) {
    const size_t end = text.find(terminator, at);
    return end == std::string_view::npos ? kNeedMore : end + terminator.size() - at;
}

}  // namespace

// Text up to a character that breaks it is read first, so that the break is
// told at that character, however the text came in pieces.
size_t MarkupFragment::Text(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] != '<') {
        const unsigned char c = uint8_t(text[i]);
        if (IsForbidden(c)) {
            return i > 0 ? i : kBroken;
        }
        if (c == '&') {
            const size_t reference = Reference(text, i);
            if (reference == kBroken) {
                return i > 0 ? i : kBroken;
            }
            if (reference == kNeedMore) {
                return i > 0 ? i : kNeedMore;  // the text before it is read
            }
            i += reference;
            continue;
        }
        ++i;
    }
    return i;
}

size_t MarkupFragment::Tag(std::string_view text, bool closing) {
    size_t i = closing ? 2 : 1;
    const size_t nameAt = i;
    if (i < text.size() && !IsNameStart(uint8_t(text[i]))) {
        return kBroken;
    }
    while (i < text.size() && IsNameChar(uint8_t(text[i]))) {
        ++i;
    }
    const std::string_view name = text.substr(nameAt, i - nameAt);
    if (closing) {
        while (i < text.size() && IsSpace(uint8_t(text[i]))) {
            ++i;
        }
        if (i == text.size()) {
            return kNeedMore;
        }
        if (text[i] != '>') {
            return kBroken;
        }
        // An end tag of an element opened before the check began closes it.
        if (!open_.empty()) {
            if (open_.back() != name) {
                return kBroken;
            }
            open_.pop_back();
        }
        return i + 1;
    }
    // Attributes: white space, a name, "=", a quoted value; then ">" or "/>".
    for (;;) {
        const size_t before = i;
        while (i < text.size() && IsSpace(uint8_t(text[i]))) {
            ++i;
        }
        if (i == text.size() || (text[i] == '/' && i + 1 == text.size())) {
            return kNeedMore;
        }
        if (text[i] == '>' || (text[i] == '/' && text[i + 1] == '>')) {
            if (text[i] == '>') {
                if (open_.size() == kDeepest) {
                    return kBroken;
                }
                open_.emplace_back(name);
                return i + 1;
            }
            return i + 2;
        }
        if (i == before || !IsNameStart(uint8_t(text[i]))) {
            return kBroken;
        }
        while (i < text.size() && IsNameChar(uint8_t(text[i]))) {
            ++i;
        }
        while (i < text.size() && IsSpace(uint8_t(text[i]))) {
            ++i;
        }
        if (i == text.size()) {
            return kNeedMore;
        }
        if (text[i++] != '=') {
            return kBroken;
        }
        while (i < text.size() && IsSpace(uint8_t(text[i]))) {
            ++i;
        }
        if (i == text.size()) {
            return kNeedMore;
        }
        const char quote = text[i++];
        if (quote != '"' && quote != '\'') {
            return kBroken;
        }
        while (i < text.size() && text[i] != quote) {
            const unsigned char c = uint8_t(text[i]);
            if (c == '<' || IsForbidden(c)) {
                return kBroken;
            }
            if (c == '&') {
                const size_t reference = Reference(text, i);
                if (reference == kBroken || reference == kNeedMore) {
                    return reference;
                }
                i += reference;
                continue;
            }
            ++i;
        }
        if (i == text.size()) {
            return kNeedMore;
        }
        ++i;  // the closing quote
    }
}

size_t MarkupFragment::Token(std::string_view text) {
    if (text[0] != '<') {
        return Text(text);
    }
    if (text.size() < 2) {
        return kNeedMore;
    }
    if (text[1] == '/') {
        return Tag(text, true);
    }
    if (text[1] == '?') {
        return Through(text, 2, "?>");
    }
    if (text[1] != '!') {
        return Tag(text, false);
    }
    constexpr std::string_view kComment = "<!--", kCdata = "<![CDATA[";
    if (text.size() < kCdata.size() &&
        (kComment.starts_with(text.substr(0, kComment.size())) || kCdata.starts_with(text))) {
        return kNeedMore;
    }
    if (text.starts_with(kComment)) {
        return Through(text, kComment.size(), "-->");
    }
    if (text.starts_with(kCdata)) {
        return Through(text, kCdata.size(), "]]>");
    }
    return kBroken;  // no declaration stands inside a document
}

bool MarkupFragment::Feed(std::span<const unsigned char> bytes) {
    if (broken_) {
        return false;
    }
    const std::string_view piece(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!started_) {
        const size_t first = piece.find('<');
        if (first == std::string_view::npos) {
            pendingAt_ += piece.size();
            return true;
        }
        started_ = true;
        pendingAt_ += first;
        pending_.assign(piece.substr(first));
    } else {
        pending_.append(piece);
    }
    size_t consumed = 0;
    while (consumed < pending_.size()) {
        const std::string_view rest = std::string_view(pending_).substr(consumed);
        const size_t n = Token(rest);
        if (n == kBroken || (n == kNeedMore && rest.size() > kLongestToken)) {
            broken_ = true;
            brokeAt_ = pendingAt_ + consumed;
            return false;
        }
        if (n == kNeedMore) {
            break;
        }
        consumed += n;
    }
    // What the tokens took goes once a piece; an unfinished one waits.
    pending_.erase(0, consumed);
    pendingAt_ += consumed;
    return true;
}

}  // namespace plexarc
