// PrepareXmlTail.h -- keep the part of a damaged XML part's bytes that can be read as text
#pragma once

#include <string>
#include <string_view>

namespace mendora {

// The bytes worth handing to a recovering parser, from the UTF-8 text of a
// part cut short or damaged (a part in another encoding is converted first,
// XmlPartAsUtf8): everything before the first NUL (where zeros begin) or the first
//    byte that is not UTF-8 (a multi-byte sequence cut off or garbled), without
//    the control characters that XML forbids (a writer's slip, not damage).
//    A start tag with more than a thousand attributes ends the text there, as
//    damage would: no part has one, and the parser's cost grows with the
//    square of their number.
//    Then the tail is closed: a CDATA section left open gets its "]]>" (its text
//    is text the part held), and a start tag, end tag, comment or processing
//    instruction cut before its ">", or an entity reference cut before its ";",
//    is taken off, so an element whose start tag was cut is not kept with only
//    some of its attributes.
std::string PrepareXmlTail(std::string_view utf8);

}  // namespace mendora
