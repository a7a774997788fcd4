// PackMethod.cpp -- store what is already compressed, deflate the rest
#include "PackMethod.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/Text.h"

namespace plexarc {
namespace {

enum class Kind { kStore, kDeflate, kSample };

struct ExtensionRow {
    std::string_view extension;  // lower case, without the dot
    Kind kind;
};

// Formats that carry their own compression (images, audio, video, packages), and
// the markup that makes up most of a package.
constexpr ExtensionRow kExtensions[] = {
    {"png", Kind::kStore},   {"jpg", Kind::kStore},    {"jpeg", Kind::kStore},
    {"jpe", Kind::kStore},   {"gif", Kind::kStore},    {"wdp", Kind::kStore},
    {"jxr", Kind::kStore},   {"hdp", Kind::kStore},    {"webp", Kind::kStore},
    {"heic", Kind::kStore},  {"avif", Kind::kStore},   {"mp4", Kind::kStore},
    {"m4v", Kind::kStore},   {"m4a", Kind::kStore},    {"mov", Kind::kStore},
    {"mp3", Kind::kStore},   {"wma", Kind::kStore},    {"wmv", Kind::kStore},
    {"avi", Kind::kSample},  {"ogg", Kind::kStore},    {"oga", Kind::kStore},
    {"ogv", Kind::kStore},   {"webm", Kind::kStore},   {"aac", Kind::kStore},
    {"flac", Kind::kStore},  {"zip", Kind::kStore},    {"gz", Kind::kStore},
    {"xlsx", Kind::kStore},  {"xlsm", Kind::kStore},   {"xlsb", Kind::kStore},
    {"docx", Kind::kStore},  {"docm", Kind::kStore},   {"pptx", Kind::kStore},
    {"pptm", Kind::kStore},  {"sldx", Kind::kStore},   {"odt", Kind::kStore},
    {"xml", Kind::kDeflate}, {"rels", Kind::kDeflate}, {"vml", Kind::kDeflate},
    {"txt", Kind::kDeflate}, {"svg", Kind::kDeflate},  {"emf", Kind::kDeflate},
    {"wmf", Kind::kDeflate}, {"bmp", Kind::kDeflate},
};

constexpr size_t kSampleSize = 16 * 1024;

Kind KindOf(std::string_view name) {
    const std::string extension = platform::LowerAscii(platform::ExtensionOf(name));
    for (const ExtensionRow& row : kExtensions) {
        if (row.extension == extension) {
            return row.kind;
        }
    }
    return Kind::kSample;
}

// Deflating must save at least an eighth of the sample to be worth it.
bool SampleShrinks(int fd, uint64_t size) {
    std::vector<unsigned char> sample(size_t(std::min<uint64_t>(size, kSampleSize)));
    const size_t got = platform::ReadAt(fd, sample.data(), sample.size(), 0);
    if (got == 0) {
        return false;
    }
    std::vector<unsigned char> packed(compressBound(uLong(got)));
    uLongf packedSize = uLongf(packed.size());
    if (compress2(packed.data(), &packedSize, sample.data(), uLong(got), 1) != Z_OK) {
        return true;
    }
    // compress2 adds a 6-byte zlib wrapper that a ZIP entry does not carry.
    return packedSize - 6 < got - got / 8;
}

}  // namespace

PackMethod ChoosePackMethod(std::string_view entryName, const std::string& path, uint64_t size) {
    const PackMethod store{false, 0};
    const PackMethod deflate{true, kPackDeflateLevel};
    if (size == 0) {
        return store;
    }
    switch (KindOf(entryName)) {
        case Kind::kStore:
            return store;
        case Kind::kDeflate:
            return deflate;
        case Kind::kSample:
            break;
    }
    const platform::UniqueFd fd = platform::OpenRegularFile(path);
    return fd.IsOpen() && SampleShrinks(fd.Get(), size) ? deflate : store;
}

}  // namespace plexarc
