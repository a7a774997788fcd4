// CompoundFileBytes.h -- small compound files (older binary, encrypted) in memory (test support)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mendora::testing {

// Builds a small compound file in one zero-filled string, writing fields at fixed offsets through
// the little-endian Put helpers. The header takes the first sector's worth of bytes, so sector n
// starts at (n + 1) times the sector size. The allocation table is sector 0 and the directory
// starts at sector 1. These constants are the table's special values, used where no next sector
// follows.
constexpr uint32_t kFree = 0xFFFFFFFF, kEnd = 0xFFFFFFFE, kTableSector = 0xFFFFFFFD;

// Overwrites bytes in place, low byte first; the string must already reach past at + 1.
inline void Put16(std::string& s, size_t at, uint16_t v) {
    s[at] = char(v & 0xFF);
    s[at + 1] = char(v >> 8);
}
inline void Put32(std::string& s, size_t at, uint32_t v) {
    Put16(s, at, uint16_t(v & 0xFFFF));
    Put16(s, at + 2, uint16_t(v >> 16));
}

struct Entry {
    std::u16string name;
    uint8_t type;  // 1 storage, 2 stream, 5 root
};

// A minimal compound file: the header, one allocation-table sector (sector 0),
// then the directory in as many sectors as its entries need, chained in order.
struct CompoundFileImage {
    std::string bytes;
    size_t sectorSize;
    // The table is sector 0, right after the header: with 512-byte sectors, the entry for sector 2
    // is at 512 + 8 = 520.
    size_t TableEntryAt(uint32_t sector) const { return sectorSize + 4 * sector; }
};

// Needs at least one entry, since the header always names sector 1 as the directory, and a shift
// of 9 or more, since the header fields fill 512 bytes.
inline CompoundFileImage MakeCompoundFile(const std::vector<Entry>& entries, unsigned shift = 9) {
    CompoundFileImage image;
    image.sectorSize = size_t(1) << shift;
    const size_t perSector = image.sectorSize / 128;
    // Rounds up: six entries at four a sector take two sectors, which makes a file of 2048 bytes.
    const size_t directorySectors = (entries.size() + perSector - 1) / perSector;
    std::string& s = image.bytes;
    s.assign(image.sectorSize * (2 + directorySectors), '\0');
    s.replace(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
    Put16(s, 0x18, 0x3E);
    Put16(s, 0x1A, shift == 9 ? 3 : 4);
    Put16(s, 0x1C, 0xFFFE);
    Put16(s, 0x1E, uint16_t(shift));
    Put16(s, 0x20, 6);
    Put32(s, 0x2C, 1);  // allocation-table sectors
    Put32(s, 0x30, 1);  // first directory sector
    Put32(s, 0x38, 4096);
    Put32(s, 0x3C, kEnd);
    Put32(s, 0x44, kEnd);
    // The 109 slots end exactly at byte 512; only the first is used, naming sector 0.
    for (size_t i = 0; i < 109; ++i) {
        Put32(s, 0x4C + 4 * i, i == 0 ? 0 : kFree);
    }
    for (uint32_t sector = 0; sector < image.sectorSize / 4; ++sector) {
        uint32_t next = kFree;
        if (sector == 0) {
            next = kTableSector;
        } else if (sector <= directorySectors) {
            // For two directory sectors the chain is 1 to 2, then kEnd; later table entries stay
            // kFree.
            next = sector == directorySectors ? kEnd : sector + 1;
        }
        Put32(s, image.TableEntryAt(sector), next);
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        const size_t at = image.sectorSize * (2 + i / perSector) + 128 * (i % perSector);
        for (size_t c = 0; c < entries[i].name.size(); ++c) {
            Put16(s, at + 2 * c, uint16_t(entries[i].name[c]));
        }
        // The length is in bytes and counts the terminating zero, which the initial fill supplies:
        // "Root Entry" gives 22. A name over 31 units would run into this field.
        Put16(s, at + 0x40, uint16_t(2 * (entries[i].name.size() + 1)));
        s[at + 0x42] = char(entries[i].type);
    }
    return image;
}

// The directory of a password-protected package.
inline const std::vector<Entry> kEncrypted = {{u"Root Entry", 5},
                                              {u"\x06"
                                               u"DataSpaces",
                                               1},
                                              {u"Version", 2},
                                              {u"DataSpaceMap", 2},
                                              {u"EncryptionInfo", 2},
                                              {u"EncryptedPackage", 2}};

}  // namespace mendora::testing
