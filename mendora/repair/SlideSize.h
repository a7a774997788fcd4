// SlideSize.h -- the slide size of a presentation that lost ppt/presentation.xml
#pragma once

#include <cstdint>
#include <string>

namespace mendora {

struct SlideSize {
    int64_t cx;
    int64_t cy;
};

// Only the presentation part states the slide size, but two surviving parts
// imply it: a slide master's title and body placeholders are centred across
// the slide, so twice the left offset plus the width of both gives the slide
// width when they agree; and the slide image placeholder of the notes master
// has the slide's proportions, unless the master's placeholders reach below
// the height they give (then the first of 16:9, 16:10, 4:3 that holds them).
// Paths are empty for parts that are not there. What is not implied comes
// from 16:9 (12192000 x 6858000 EMU), the default of current writers.
SlideSize InferSlideSize(const std::string& masterPath, const std::string& notesMasterPath);

}  // namespace mendora
