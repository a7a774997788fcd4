// DataDescriptor.h -- the record after a streamed entry's data: its CRC-32 and sizes
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "LocalHeader.h"

namespace plexarc {

// APPNOTE 4.3.9: a writer that cannot seek back sets bit 3 of the flags and
// writes the CRC-32 and both sizes after the data, optionally after the
// signature 50 4B 07 08, the sizes 4 bytes each, or 8 in ZIP64.
struct DescriptorForm {
    bool signature;
    bool wideSizes;
    size_t Length() const { return (signature ? 4 : 0) + 4 + (wideSizes ? 16 : 8); }
};

// Signed forms first: a signature is the strongest sign of a descriptor.
constexpr DescriptorForm kDescriptorForms[] = {
    {true, false},
    {true, true},
    {false, false},
    {false, true},
};

constexpr size_t kLongestDescriptor = 24;

struct DataDescriptor {
    uint32_t crc32 = 0;
    uint64_t compressedSize = 0;
    uint64_t uncompressedSize = 0;
};

// The descriptor at `b` read in `form`, when the `room` bytes there hold it
// whole and, for a signed form, start with the signature. (Inline: the search
// for a stored entry's end tries it at every byte.)
inline std::optional<DataDescriptor> ReadDescriptor(const unsigned char* b, size_t room,
                                                    DescriptorForm form) {
    if (room < form.Length() || (form.signature && ReadLe32(b) != kDataDescriptorSignature)) {
        return std::nullopt;
    }
    const unsigned char* p = b + (form.signature ? 4 : 0);
    if (form.wideSizes) {
        return DataDescriptor{ReadLe32(p), ReadLe64(p + 4), ReadLe64(p + 12)};
    }
    return DataDescriptor{ReadLe32(p), ReadLe32(p + 4), ReadLe32(p + 8)};
}

// The descriptor at `at` in the source whose compressed size is
// `compressedSize` (the data's length, as its decoder found it): in the form
// that also gives `decodedSize` as the uncompressed size, else in the first
// form that gives the compressed size, 8-byte sizes first (read with 4-byte
// sizes, an 8-byte descriptor of less than 4 GiB gives its compressed size
// too, and 0 as its uncompressed size).
std::optional<DataDescriptor> DescriptorAt(int fd, uint64_t at, uint64_t compressedSize,
                                           uint64_t decodedSize, uint64_t sourceSize);

// The descriptor that ends exactly at `end` (where the next record starts) and
// whose compressed size is the length from `dataOffset` to its own start: how a
// streamed entry is measured when its data does not tell where it ends.
std::optional<DataDescriptor> DescriptorEndingAt(int fd, uint64_t dataOffset, uint64_t end,
                                                 uint64_t sourceSize);

}  // namespace plexarc
