// PackMethod.h -- store or deflate, per packed file
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plexarc {

struct PackMethod {
    bool deflate;
    int level;  // meaningful when deflate is set
};

// Already-compressed media and embedded packages are stored, as `zip -n` does:
// deflating them again costs time and saves nothing. Markup is deflated. For any
// other file, a sample from its start is deflated and the file is stored when
// the sample does not shrink enough to pay for it; only then is the file at
// `path` (UTF-8) opened.
PackMethod ChoosePackMethod(std::string_view entryName, const std::string& path, uint64_t size);

// The deflate level used for markup. Measured on slide-sized XML parts, levels
// 1 to 3 pack at the same speed (opening, reading and writing files dominate),
// level 3 the smallest of them; higher levels cost 5-35% more packing time for
// output 0.1-3% smaller.
constexpr int kPackDeflateLevel = 3;

}  // namespace plexarc
