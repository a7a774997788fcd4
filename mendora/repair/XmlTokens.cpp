// XmlTokens.cpp -- the markup of a piece of XML text, token by token, without parsing it
#include "XmlTokens.h"

namespace mendora {
namespace {

constexpr size_t npos = std::string_view::npos;

bool EndsName(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '/' || c == '>';
}

// Where the markup that `terminator` closes ends, past `from`; npos when the
// text ends first.
size_t EndOf(std::string_view text, std::string_view terminator, size_t from) {
    const size_t at = text.find(terminator, from);
    return at == npos ? npos : at + terminator.size();
}

// Where a start tag whose name ends at `from` ends: at the first '>' outside
// an attribute's quotes.
size_t EndOfStartTag(std::string_view text, size_t from) {
    char quote = 0;
    for (size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (quote != 0) {
            quote = c == quote ? 0 : quote;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i + 1;
        }
    }
    return npos;
}

}  // namespace

bool XmlTokenReader::Next(XmlToken* token) {
    const size_t at = next_;
    if (at >= text_.size()) {
        return false;
    }
    if (text_[at] != '<') {
        const size_t end = std::min(text_.find('<', at), text_.size());
        *token = {XmlToken::kText, at, end, {}};
        next_ = end;
        return true;
    }
    const std::string_view rest = text_.substr(at);
    XmlToken::Kind kind = XmlToken::kOther;
    size_t end = npos;
    std::string_view name;
    if (rest.starts_with("<!--")) {
        end = EndOf(text_, "-->", at + 4);
    } else if (rest.starts_with("<![CDATA[")) {
        end = EndOf(text_, "]]>", at + 9);
    } else if (rest.starts_with("<?")) {
        end = EndOf(text_, "?>", at + 2);
    } else if (rest.starts_with("<!")) {
        end = EndOf(text_, ">", at + 2);
    } else {
        const bool closing = rest.starts_with("</");
        const size_t nameAt = at + (closing ? 2 : 1);
        size_t nameEnd = nameAt;
        while (nameEnd < text_.size() && !EndsName(text_[nameEnd])) {
            ++nameEnd;
        }
        name = text_.substr(nameAt, nameEnd - nameAt);
        end = closing ? EndOf(text_, ">", nameEnd) : EndOfStartTag(text_, nameEnd);
        if (end != npos && !name.empty()) {
            kind = closing                 ? XmlToken::kEnd
                   : text_[end - 2] == '/' ? XmlToken::kEmpty
                                           : XmlToken::kStart;
        }
        name = kind == XmlToken::kOther ? std::string_view() : name;
    }
    if (end == npos) {
        return false;
    }
    *token = {kind, at, end, name};
    next_ = end;
    return true;
}

}  // namespace mendora
