// CentralDirectory.h -- the directory a package says it has, read from its end
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plexarc {

struct CentralEntry {
    std::string name;  // as stored, up to its first zero byte (as the scan reads names)
    uint32_t crc32 = 0;
    uint64_t compressedSize = 0;
    uint64_t uncompressedSize = 0;
    uint64_t localHeaderOffset = 0;
    uint64_t headerOffset = 0;  // where this central header starts in the file
    uint16_t flags = 0;
};

// What the end of the file says about the package. The salvage never takes
// entries or positions from it; it says whether the package's end is there
// (a file cut anywhere has none), which entries the salvage did not find, and
// the CRC of a streamed entry whose own descriptor is gone.
struct CentralDirectory {
    // The end of central directory record (with its ZIP64 record and locator
    // when it points to them) was found, and the whole directory was read
    // where it says it is, as many entries as it says.
    bool found = false;
    uint64_t offset = 0;  // where the directory starts, when found
    std::vector<CentralEntry> entries;
};

// Looks for the end record in the last 64 KiB + 22 bytes of the source (APPNOTE
// 4.3.16: it may be followed by a comment of up to 65,535 bytes), nearest the
// end first, then reads the directory it points to. Nothing is trusted that the
// file cannot hold: the directory must end where the (ZIP64) end record
// begins, hold at least 46 bytes per entry it claims, lie on one disk, and be
// made of central headers (APPNOTE 4.3.12) that fill it exactly. A directory
// that fails any of this is not found. Throws std::bad_alloc when the entries
// cannot be held.
CentralDirectory ReadCentralDirectory(int fd, uint64_t sourceSize);

}  // namespace plexarc
