// PackMethod.h -- store or deflate, per packed file
#pragma once

#include <cstdint>
#include <string_view>

namespace plexarc {

struct PackMethod {
    bool deflate;
    int level;  // meaningful when deflate is set
};

// Already-compressed media and embedded packages are stored, as `zip -n` does:
// deflating them again costs time and saves nothing. Markup is deflated. For any
// other file, a sample from its start is deflated and the file is stored when
// the sample does not shrink enough to pay for it. `fd` is the open file.
PackMethod ChoosePackMethod(std::string_view entryName, int fd, uint64_t size);

// The deflate level used for markup: close to copy speed, and within a few
// percent of the size that level 9 reaches on XML.
constexpr int kPackDeflateLevel = 3;

}  // namespace plexarc
