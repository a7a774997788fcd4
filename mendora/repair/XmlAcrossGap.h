// XmlAcrossGap.h -- join what an XML part holds before a gap to what can be placed after it
//
// The salvage decodes a part whose compressed data lost a span (a zeroed disk
// block) on both sides of it: the bytes before the gap, then zeros where the
// gap's bytes stood and wherever the text after it copies them. Past the last
// of those zeros the text is its writer's again, and the end tags in it name
// the elements it stands in, up to the root. Where those are the elements
// the text before the gap left open, the elements after the gap can be put
// back under them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace mendora {

struct GapJoin {
    std::string text;   // the text to mend: before the gap, end tags, after it
    size_t placed = 0;  // the bytes of it that stood after the gap
};

// `bytes` is the part as salvaged (UTF-8, zeros for every unknown byte),
// `before` the bytes decoded before the gap. The join is made at the deepest
// element both sides stand in that holds a list (two children of one name in
// a row, on either side: a body's paragraphs, a tree's shapes, a sheet's
// rows): the elements the text before the gap opened under it are closed, the
// text after the gap is taken from where it is back at that depth, and so
// only complete elements and the end tags of open ones follow the gap.
// Nothing when there is no such join: the part is not UTF-8, its text before
// the gap is not well-formed, or no text after the gap reaches the root's
// end tag free of unknown bytes.
std::optional<GapJoin> JoinAcrossGap(std::string_view bytes, size_t before);

}  // namespace mendora
