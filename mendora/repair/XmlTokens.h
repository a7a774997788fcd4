// XmlTokens.h -- the markup of a piece of XML text, token by token, without parsing it
//
// Mending a part around a gap needs to know which elements stand open where
// the text before the gap ends, and which the text after it closes without
// having opened them: a piece that starts or ends anywhere, which no parser
// takes. This reads tags, text and the other markup one token at a time, the
// names of start and end tags, and nothing more: whether the text is
// well-formed is the mend's to say.
#pragma once

#include <cstddef>
#include <string_view>

namespace mendora {

struct XmlToken {
    enum Kind {
        kStart,  // <name ...>
        kEmpty,  // <name .../>
        kEnd,    // </name>
        kText,   // characters up to the next '<'
        kOther,  // a comment, CDATA section, processing instruction, declaration
    };
    Kind kind;
    size_t begin, end;      // [begin, end) in the text
    std::string_view name;  // the qualified name of a tag; empty for the rest
};

// Reads `text` from `from` on: `next` is where the next token starts. Text
// runs to the next '<' or the end.
class XmlTokenReader {
public:
    explicit XmlTokenReader(std::string_view text, size_t from = 0) : text_(text), next_(from) {}

    // The next token; false at the end, or at markup the text ends inside
    // (`next` then stands at its '<').
    bool Next(XmlToken* token);
    size_t next() const { return next_; }

private:
    std::string_view text_;
    size_t next_;
};

}  // namespace mendora
