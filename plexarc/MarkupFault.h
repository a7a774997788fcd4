// MarkupFault.h -- where decoded XML stops being well-formed: a pointer to damage the inflater
// did not see
//
// A changed byte in a Huffman-coded stream rarely stops the decoder: its wrong
// symbols run on for a few hundred bits, the codes fall back into step, and the
// stream decodes to its end with a wrong CRC-32. Nothing in the bits tells
// where; the text does, since a few wrong symbols in a package's XML almost
// always break its markup within a few hundred bytes of the first wrong one.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace plexarc {

// The offset of the byte at which `text` stops being the start of a
// well-formed XML document; nullopt when it is one, or was one cut short, or
// does not start as XML (a picture, an embedded file, a UTF-16 document).
std::optional<uint64_t> FirstMarkupFault(std::span<const unsigned char> text);

// Whether `text` starts as an XML document in UTF-8: a byte-order mark and
// white space, then "<?" or "<" and a name.
bool StartsAsXml(std::span<const unsigned char> text);

// Whether such a document is UTF-8: its declaration names no encoding, or
// names UTF-8.
bool DeclaresUtf8(std::span<const unsigned char> text);

}  // namespace plexarc
