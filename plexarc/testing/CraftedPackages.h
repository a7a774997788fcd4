// CraftedPackages.h -- packages built to make the salvage slow, big or wrong (test and seed
// support)
//
// Shared by the tests that hold the salvage to its time and memory bounds and
// by the fuzzer's seed writer, so that both start from the same inputs.
#pragma once

#include <string>

#include "ZipBytes.h"

namespace plexarc::testing {

// Data that holds, every 12 bytes, a run that looks like an unsigned data
// descriptor of the bytes before it: the right sizes, a wrong CRC.
inline std::string DescriptorLikeRunsData(size_t dataBytes) {
    std::string data;
    uLong crc = crc32(0, Z_NULL, 0);
    while (data.size() + 12 <= dataBytes) {
        const size_t start = data.size();
        const uint32_t length = uint32_t(start);
        PutLe32(data, ~uint32_t(crc));
        PutLe32(data, length);
        PutLe32(data, length);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(data.data() + start), 12);
    }
    return data;
}

// A streamed stored entry (sizes 0 in its header, the real ones in a descriptor
// after the data) holding DescriptorLikeRunsData: each run must be checked, and
// checking each against the CRC of all the data before it costs the square of
// the size. The true descriptor follows the data.
inline std::string DescriptorLikeRuns(size_t dataBytes) {
    ZipBytes zip;
    zip.File("ppt/media/media1.bin", DescriptorLikeRunsData(dataBytes))
        .Stored()
        .WithDescriptor(false);
    zip.File("ppt/slides/slide1.xml", "<p:sld/>");
    return zip.Bytes();
}

// `entries` parts, each under its own chain of one-letter folders about
// `depth` bytes deep.
inline std::string DeepNames(int entries, size_t depth) {
    ZipBytes zip;
    for (int e = 0; e < entries; ++e) {
        std::string name;
        while (name.size() < depth) {
            name += char('a' + e % 26);
            name += '/';
        }
        zip.File(name + "part" + std::to_string(e) + ".xml", "<deep/>");
    }
    return zip.Bytes();
}

// Streamed stored headers back to back, none with a descriptor: every one
// starts a search for its end.
inline std::string StreamedHeadersWithoutDescriptors(size_t bytes) {
    std::string out;
    for (int i = 0; out.size() < bytes; ++i) {
        ZipBytes one;
        one.File("s" + std::to_string(i % 10), "").Stored().Flags(0x0008).DeclareSizes(0, 0);
        out += one.Bytes(ZipBytes::kNoDirectory);
    }
    return out;
}

}  // namespace plexarc::testing
