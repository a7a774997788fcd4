// LocalHeader.h -- a local file header as the scanner found it
#pragma once

#include <cstdint>
#include <string>

namespace plexarc {

// APPNOTE 4.3.7: the fixed fields that follow the signature 50 4B 03 04, as
// stored, validated by nobody; the sizes widened to 64 bits and taken from the
// ZIP64 extended information field where the header points there.
struct LocalHeader {
    uint16_t versionNeeded = 0;
    uint16_t flags = 0;
    uint16_t compressionMethod = 0;
    uint16_t modificationTime = 0;
    uint16_t modificationDate = 0;
    uint32_t crc32 = 0;
    uint64_t compressedSize = 0;
    uint64_t uncompressedSize = 0;
    uint16_t nameLength = 0;
    uint16_t extraLength = 0;
    // A ZIP64 field gave a size: the entry's data descriptor, if any, then
    // holds 8-byte sizes (APPNOTE 4.3.9.2).
    bool zip64 = false;
    // The stored name bytes up to the first zero byte, separators as stored.
    std::string name;
};

struct LocalEntry {
    uint64_t offset = 0;  // position of the signature's first byte
    LocalHeader header;
};

constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr uint32_t kEndOfCentralDirectorySignature = 0x06054b50;
constexpr uint32_t kDataDescriptorSignature = 0x08074b50;
constexpr uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr uint32_t kZip64EndSignature = 0x06064b50;
constexpr uint64_t kLocalHeaderFixedSize = 30;  // signature + 26 bytes of fields

constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflated = 8;
constexpr uint16_t kFlagDataDescriptor = 0x0008;  // APPNOTE 4.4.4 bit 3

// First byte of the entry's data.
inline uint64_t DataOffset(const LocalEntry& entry) {
    return entry.offset + kLocalHeaderFixedSize + entry.header.nameLength +
           entry.header.extraLength;
}

// A streaming writer sets bit 3 and leaves the sizes in the local header 0; the
// real sizes follow the data in a data descriptor.
inline bool SizesInDescriptor(const LocalHeader& header) {
    return (header.flags & kFlagDataDescriptor) != 0 && header.compressedSize == 0;
}

inline uint32_t ReadLe32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline uint16_t ReadLe16(const unsigned char* p) {
    return uint16_t(p[0] | p[1] << 8);
}

inline uint64_t ReadLe64(const unsigned char* p) {
    return ReadLe32(p) | uint64_t(ReadLe32(p + 4)) << 32;
}

}  // namespace plexarc
