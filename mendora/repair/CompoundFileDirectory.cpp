// CompoundFileDirectory.cpp -- the stream names in an OLE compound file's directory, read safely
//
// The parts of the format read here (all numbers little-endian):
//
//   header (first 512 bytes, padded to one sector)
//     0x00  signature D0 CF 11 E0 A1 B1 1A E1
//     0x1C  byte order FFFE
//     0x1E  sector shift: 9 (512-byte sectors) or 12 (4096)
//     0x30  first sector of the directory
//     0x44  first sector of the allocation-table index chain, 0x48 its length
//     0x4C  the first 109 entries of the index: where each table sector is
//   sector N starts at (N + 1) << shift
//   allocation table: one 32-bit entry per sector, the next sector of its chain
//   directory entry (128 bytes): 0x00 name, UTF-16, 0x40 name length in bytes
//     with the terminator, 0x42 type (2 = stream)
#include "CompoundFileDirectory.h"

#include <cstring>

#include "platform/Files.h"

namespace mendora {

namespace {

constexpr std::string_view kSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kLastRegularSector = 0xFFFFFFFA;
constexpr size_t kHeaderIndexEntries = 109;
constexpr size_t kDirectoryEntrySize = 128;
constexpr uint8_t kStreamEntry = 2;

uint32_t Le32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

class CompoundFile {
public:
    CompoundFile(int fd, uint64_t fileSize) : fd_(fd), fileSize_(fileSize) {}

    bool ReadHeader(std::string* why);
    uint32_t FirstDirectorySector() const { return Le32(header_ + 0x30); }
    // Sectors after the header, the last one perhaps cut short.
    uint64_t SectorCount() const {
        const uint64_t all = (fileSize_ + SectorSize() - 1) >> shift_;
        return all > 0 ? all - 1 : 0;
    }
    size_t SectorSize() const { return size_t(1) << shift_; }
    bool ReadSector(uint32_t sector, std::vector<uint8_t>& data) const;
    // The sector after `sector` in its chain; false when it cannot be read.
    bool NextSector(uint32_t sector, uint32_t* next) const;

private:
    bool IsInFile(uint32_t sector) const {
        return sector <= kLastRegularSector && sector < SectorCount();
    }
    bool ReadWord(uint32_t sector, size_t index, uint32_t* word) const;
    bool TableSector(uint64_t index, uint32_t* sector) const;

    int fd_;
    uint64_t fileSize_;
    uint8_t header_[512] = {};
    unsigned shift_ = 9;
};

bool CompoundFile::ReadHeader(std::string* why) {
    if (platform::ReadAt(fd_, header_, sizeof header_, 0) != sizeof header_ ||
        std::memcmp(header_, kSignature.data(), kSignature.size()) != 0) {
        *why = "no compound file header";
        return false;
    }
    shift_ = Le16(header_ + 0x1E);
    if (Le16(header_ + 0x1C) != 0xFFFE || (shift_ != 9 && shift_ != 12)) {
        *why = "compound file header with byte order " + std::to_string(Le16(header_ + 0x1C)) +
               " and sector shift " + std::to_string(shift_);
        return false;
    }
    return true;
}

bool CompoundFile::ReadSector(uint32_t sector, std::vector<uint8_t>& data) const {
    data.resize(SectorSize());
    return IsInFile(sector) &&
           platform::ReadAt(fd_, data.data(), data.size(),
                            int64_t(sector + uint64_t(1)) << shift_) == data.size();
}

bool CompoundFile::ReadWord(uint32_t sector, size_t index, uint32_t* word) const {
    uint8_t bytes[4];
    const int64_t offset = (int64_t(sector + uint64_t(1)) << shift_) + int64_t(index * 4);
    if (!IsInFile(sector) || platform::ReadAt(fd_, bytes, 4, offset) != 4) {
        return false;
    }
    *word = Le32(bytes);
    return true;
}

// Where the allocation table's sector number `index` lies: in the header for
// the first 109, then in the index chain, whose sectors end with the next one.
bool CompoundFile::TableSector(uint64_t index, uint32_t* sector) const {
    if (index < kHeaderIndexEntries) {
        *sector = Le32(header_ + 0x4C + 4 * index);
        return true;
    }
    const size_t perSector = SectorSize() / 4 - 1;
    uint64_t hops = (index - kHeaderIndexEntries) / perSector;
    if (hops >= Le32(header_ + 0x48) || hops >= SectorCount()) {
        return false;
    }
    uint32_t at = Le32(header_ + 0x44);
    for (; hops > 0; --hops) {
        if (!ReadWord(at, perSector, &at)) {
            return false;
        }
    }
    return ReadWord(at, (index - kHeaderIndexEntries) % perSector, sector);
}

bool CompoundFile::NextSector(uint32_t sector, uint32_t* next) const {
    const size_t perSector = SectorSize() / 4;
    uint32_t tableSector = 0;
    return TableSector(sector / perSector, &tableSector) &&
           ReadWord(tableSector, sector % perSector, next);
}

void CollectStreamNames(const std::vector<uint8_t>& sector, std::vector<std::u16string>* names) {
    for (size_t at = 0; at + kDirectoryEntrySize <= sector.size(); at += kDirectoryEntrySize) {
        const uint8_t* entry = sector.data() + at;
        const uint16_t nameBytes = Le16(entry + 0x40);
        if (entry[0x42] != kStreamEntry || nameBytes < 2 || nameBytes > 64 || nameBytes % 2 != 0) {
            continue;
        }
        std::u16string name;
        for (size_t i = 0; i + 2 < nameBytes; i += 2) {
            name += char16_t(Le16(entry + i));
        }
        names->push_back(std::move(name));
    }
}

}  // namespace

bool HasCompoundFileSignature(std::string_view head) {
    return head.starts_with(kSignature);
}

bool ReadCompoundFileStreamNames(int fd, uint64_t fileSize, std::vector<std::u16string>* names,
                                 std::string* why, uint32_t maxDirectorySectors) {
    names->clear();
    CompoundFile file(fd, fileSize);
    if (!file.ReadHeader(why)) {
        return false;
    }
    std::vector<uint8_t> sector;
    uint32_t at = file.FirstDirectorySector();
    for (uint64_t walked = 0; at != kEndOfChain; ++walked) {
        if (walked >= maxDirectorySectors || walked >= file.SectorCount()) {
            *why = "directory chain longer than " + std::to_string(walked) + " sectors";
            return false;
        }
        if (!file.ReadSector(at, sector)) {
            *why = "directory sector " + std::to_string(at) + " is not in the file";
            return false;
        }
        CollectStreamNames(sector, names);
        if (!file.NextSector(at, &at)) {
            *why = "no allocation table entry for directory sector " + std::to_string(at);
            return false;
        }
    }
    return true;
}

}  // namespace mendora
