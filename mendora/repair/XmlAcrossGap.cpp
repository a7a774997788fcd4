// XmlAcrossGap.cpp -- join what an XML part holds before a gap to what can be placed after it
#include "XmlAcrossGap.h"

#include <cstdint>
#include <vector>

#include "XmlEncoding.h"
#include "XmlTokens.h"
#include "platform/Text.h"

namespace mendora {
namespace {

// Deeper than any reader reads (the mend writes 256 levels at most): a part
// nested deeper is not joined, and what its sides hold stays bounded.
constexpr size_t kMaxDepth = 1024;

// An element one side of the gap stands in, and whether its children seen on
// that side show a list: two of one name in a row.
struct Level {
    std::string_view name;
    std::string_view lastChild;
    bool list = false;
    size_t after = 0;  // after the gap: where its end tag ends

    void Child(std::string_view child) {
        list = list || child == lastChild;
        lastChild = child;
    }
};

// The elements open where the text before the gap ends, outermost first, and
// where its last complete token ends; false when it closes an element it did
// not open (not its writer's text) or leaves none open.
bool OpenBeforeGap(std::string_view head, std::vector<Level>* open, size_t* end) {
    XmlTokenReader reader(head);
    XmlToken token;
    while (reader.Next(&token)) {
        if (token.kind == XmlToken::kStart || token.kind == XmlToken::kEmpty) {
            if (!open->empty()) {
                open->back().Child(token.name);
            }
            if (token.kind == XmlToken::kStart) {
                if (open->size() == kMaxDepth) {
                    return false;
                }
                open->emplace_back().name = token.name;
            }
        } else if (token.kind == XmlToken::kEnd) {
            if (open->empty() || open->back().name != token.name) {
                return false;
            }
            open->pop_back();
        }
    }
    *end = reader.next();
    return !open->empty();
}

// The elements the text after the gap closes without having opened them,
// innermost first; false when it ends inside an element or inside markup, or
// closes one it opened under another name.
bool ClosedAfterGap(std::string_view text, size_t from, std::vector<Level>* closed) {
    XmlTokenReader reader(text, from);
    std::vector<std::string_view> opened;
    Level current;
    XmlToken token;
    while (reader.Next(&token)) {
        if (token.kind == XmlToken::kStart || token.kind == XmlToken::kEmpty) {
            if (opened.empty()) {
                current.Child(token.name);
            }
            if (token.kind == XmlToken::kStart) {
                if (opened.size() == kMaxDepth) {
                    return false;
                }
                opened.push_back(token.name);
            }
        } else if (token.kind == XmlToken::kEnd && !opened.empty()) {
            if (opened.back() != token.name) {
                return false;
            }
            opened.pop_back();
        } else if (token.kind == XmlToken::kEnd) {
            if (closed->size() == kMaxDepth) {
                return false;
            }
            current.name = token.name;
            current.after = token.end;
            closed->push_back(current);
            current = {};
        }
    }
    return reader.next() == text.size() && opened.empty() && !closed->empty();
}

// Text cut by the gap keeps its whole characters, without an entity
// reference cut short.
size_t WholeTextEnd(std::string_view text) {
    size_t end = text.size();
    const size_t amp = text.rfind('&');
    if (amp != std::string_view::npos && text.find(';', amp) == std::string_view::npos) {
        end = amp;
    }
    size_t lead = end;
    while (lead > 0 && lead + 4 > end && (uint8_t(text[lead - 1]) & 0xC0) == 0x80) {
        --lead;
    }
    if (lead > 0 && uint8_t(text[lead - 1]) >= 0xC0) {
        const uint8_t b = uint8_t(text[lead - 1]);
        const size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        if (lead - 1 + length > end) {
            end = lead - 1;
        }
    }
    return end;
}

bool IsUtf8(std::string_view head) {
    bool known = false;
    const std::string encoding = platform::LowerAscii(
        SniffXmlByteForm(head.substr(0, kXmlSniffBytes), true, &known).encoding);
    return encoding == "utf-8" || encoding == "us-ascii" || encoding == "ascii";
}

}  // namespace

std::optional<GapJoin> JoinAcrossGap(std::string_view bytes, size_t before) {
    if (before == 0 || before >= bytes.size()) {
        return std::nullopt;
    }
    const std::string_view head = bytes.substr(0, before);
    std::vector<Level> open;
    size_t headEnd = 0;
    if (!IsUtf8(head) || head.find('\0') != std::string_view::npos ||
        !OpenBeforeGap(head, &open, &headEnd)) {
        return std::nullopt;
    }
    const size_t lastUnknown = bytes.rfind('\0');
    const size_t from = lastUnknown == std::string_view::npos || lastUnknown < before
                            ? std::string_view::npos
                            : bytes.find('<', lastUnknown);
    std::vector<Level> closed;
    if (from == std::string_view::npos || !ClosedAfterGap(bytes, from, &closed) ||
        closed.back().name != open.front().name) {
        return std::nullopt;
    }
    // Both sides stand in the root; how much deeper they stand in the same
    // elements, and the deepest of those that holds a list.
    const size_t depthAfter = closed.size();
    size_t common = 0;
    while (common < open.size() && common < depthAfter &&
           open[common].name == closed[depthAfter - 1 - common].name) {
        ++common;
    }
    size_t join = common - 1;
    while (join > 0 && !open[join].list && !closed[depthAfter - 1 - join].list) {
        --join;
    }
    GapJoin result;
    result.text.reserve(headEnd + (open.size() - join) * 16 + (bytes.size() - from));
    result.text.append(head.substr(0, WholeTextEnd(head.substr(0, headEnd))));
    for (size_t i = open.size(); i-- > join + 1;) {
        result.text.append("</").append(open[i].name).append(">");
    }
    // The text after the gap, from where it stands back in the join's element.
    const size_t tailAt = join + 1 < depthAfter ? closed[depthAfter - 2 - join].after : from;
    result.placed = bytes.size() - tailAt;
    result.text.append(bytes.substr(tailAt));
    return result;
}

}  // namespace mendora
