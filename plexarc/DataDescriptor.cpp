// DataDescriptor.cpp -- read a data descriptor in any of the forms writers use
#include "DataDescriptor.h"

#include <algorithm>

#include "platform/Files.h"

namespace plexarc {
// Tries each form on the same bytes. The compressed size must match in any form; one whose
// uncompressed size matches too is returned at once.
std::optional<DataDescriptor> DescriptorAt(int fd, uint64_t at, uint64_t compressedSize,
                                           uint64_t decodedSize, uint64_t sourceSize) {
    unsigned char bytes[kLongestDescriptor];
    if (at >= sourceSize) {
        return std::nullopt;
    }
    const size_t got = platform::ReadAt(
        fd, bytes, size_t(std::min<uint64_t>(sizeof bytes, sourceSize - at)), int64_t(at));
    std::optional<DataDescriptor> fallback;
    bool fallbackWide = false;
    for (const DescriptorForm form : kDescriptorForms) {
        const auto descriptor = ReadDescriptor(bytes, got, form);
        if (!descriptor || descriptor->compressedSize != compressedSize) {
            continue;
        }
        if (descriptor->uncompressedSize == decodedSize) {
            return descriptor;
        }
        // With only the compressed size matching, the first wide form beats any narrow one. A wide
        // descriptor for 100 compressed bytes also reads as narrow with size 100, but then the
        // upper half of that size, 0, passes for the uncompressed size.
        if (!fallback || (form.wideSizes && !fallbackWide)) {
            fallback = descriptor;
            fallbackWide = form.wideSizes;
        }
    }
    return fallback;
}

std::optional<DataDescriptor> DescriptorEndingAt(int fd, uint64_t dataOffset, uint64_t end,
                                                 uint64_t sourceSize) {
    // Keeps the unsigned `end - dataOffset` below from wrapping.
    if (end > sourceSize || end < dataOffset) {
        return std::nullopt;
    }
    unsigned char bytes[kLongestDescriptor];
    const size_t room = size_t(std::min<uint64_t>(sizeof bytes, end - dataOffset));
    if (platform::ReadAt(fd, bytes, room, int64_t(end - room)) != room) {
        return std::nullopt;
    }
    for (const DescriptorForm form : kDescriptorForms) {
        const size_t length = form.Length();
        if (length > room) {
            continue;
        }
        // The form's length fixes where the data would end, and the stored size must agree: with
        // data at 100 and `end` at 216, a 16-byte form must say 100. The first form that agrees
        // wins.
        const auto descriptor = ReadDescriptor(bytes + room - length, length, form);
        if (descriptor && descriptor->compressedSize == end - length - dataOffset) {
            return descriptor;
        }
    }
    return std::nullopt;
}

}  // namespace plexarc
