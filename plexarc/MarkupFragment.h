// MarkupFragment.h -- whether text that starts anywhere in an XML document, and arrives a piece
// at a time, is still markup its writer could have written
//
// Putting a lost byte back into deflate data at the wrong place sends the
// decoder astray for a while; when it falls back in step its output is a few
// bytes off, and every copy after that takes the wrong text. The stream rarely
// fails for it, but the markup breaks within a few hundred bytes: a tag cut in
// two, an attribute without its quotes, an end tag that closes what was not
// opened. This check reads the output from the first '<' on, as it comes, and
// says where it first breaks. Unlike a parser it can start in the middle of a
// document (end tags of elements opened before it are taken as they come), and
// a trial that starts from another's state starts its own check.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plexarc {

class MarkupFragment {
public:
    // `origin`: what BrokeAt counts from, the offset of the first byte fed.
    explicit MarkupFragment(uint64_t origin = 0) : pendingAt_(origin) {}

    // Reads more of the text; false once it broke (and from then on).
    bool Feed(std::span<const unsigned char> bytes);
    bool Broken() const { return broken_; }
    // Where it broke: `origin` plus the bytes fed before that place.
    uint64_t BrokeAt() const { return brokeAt_; }

private:
    // The token `text` starts with: its length when whole, 0 when more text
    // is needed, SIZE_MAX when no document holds it.
    size_t Token(std::string_view text);
    size_t Tag(std::string_view text, bool closing);
    size_t Text(std::string_view text);

    std::string pending_;     // the text not yet read: an unfinished token
    uint64_t pendingAt_ = 0;  // the offset of pending_'s first byte
    bool started_ = false;    // the first '<' was met
    bool broken_ = false;
    uint64_t brokeAt_ = 0;
    std::vector<std::string> open_;  // elements opened since the first '<'
};

}  // namespace plexarc
