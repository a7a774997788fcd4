// CentralDirectory.cpp -- find the end record from the end of the file and read the directory
#include "CentralDirectory.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "LocalHeader.h"
#include "Zip64Field.h"
#include "platform/Files.h"

namespace plexarc {
namespace {

constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr uint64_t kEndRecordSize = 22;
constexpr uint64_t kLongestComment = 65535;
constexpr uint64_t kLocatorSize = 20;
constexpr uint64_t kZip64EndSize = 56;
constexpr uint64_t kCentralHeaderSize = 46;
constexpr size_t kReadBlock = 1 << 20;  // larger than any one central header

struct Place {
    uint64_t offset;   // the directory's first byte
    uint64_t size;     // its length: it ends where the (ZIP64) end record begins
    uint64_t entries;  // how many central headers it claims
};

struct EndFields {
    uint32_t disk, directoryDisk;
    uint64_t entriesHere, entries, size, offset;
    uint64_t at;  // where the record that gave them starts
};

// APPNOTE 4.3.14-15: the ZIP64 end record that the locator at `locator` points
// to, which must lie before the locator.
std::optional<EndFields> Zip64EndFields(int fd, const unsigned char* locator, uint64_t locatorAt) {
    const uint64_t at = ReadLe64(locator + 8);
    unsigned char record[kZip64EndSize];
    if (ReadLe32(locator + 4) != 0 || at > locatorAt || locatorAt - at < kZip64EndSize ||
        platform::ReadAt(fd, record, sizeof record, int64_t(at)) != sizeof record ||
        ReadLe32(record) != kZip64EndSignature) {
        return std::nullopt;
    }
    return EndFields{ReadLe32(record + 16),
                     ReadLe32(record + 20),
                     ReadLe64(record + 24),
                     ReadLe64(record + 32),
                     ReadLe64(record + 40),
                     ReadLe64(record + 48),
                     at};
}

// Where the end record at `at` (its bytes at `record`, with `before` bytes of
// the file before it in memory) says the directory is, if that can be so.
std::optional<Place> PlaceOf(int fd, const unsigned char* record, size_t before, uint64_t at,
                             uint64_t sourceSize) {
    if (at + kEndRecordSize + ReadLe16(record + 20) > sourceSize) {
        return std::nullopt;  // its comment runs past the end of the file
    }
    std::optional<EndFields> fields = EndFields{ReadLe16(record + 4),
                                                ReadLe16(record + 6),
                                                ReadLe16(record + 8),
                                                ReadLe16(record + 10),
                                                ReadLe32(record + 12),
                                                ReadLe32(record + 16),
                                                at};
    if (before >= kLocatorSize && ReadLe32(record - kLocatorSize) == kZip64LocatorSignature) {
        fields = Zip64EndFields(fd, record - kLocatorSize, at - kLocatorSize);
    }
    if (!fields || fields->disk != 0 || fields->directoryDisk != 0 ||
        fields->entriesHere != fields->entries || fields->offset > fields->at ||
        fields->size != fields->at - fields->offset ||
        fields->entries > fields->size / kCentralHeaderSize) {
        return std::nullopt;
    }
    return Place{fields->offset, fields->size, fields->entries};
}

// The end record nearest the end of the file that points to a place where a
// directory can be.
std::optional<Place> FindPlace(int fd, uint64_t sourceSize) {
    const uint64_t tailLength =
        std::min(sourceSize, kLocatorSize + kEndRecordSize + kLongestComment);
    std::vector<unsigned char> tail(static_cast<size_t>(tailLength));
    const uint64_t tailStart = sourceSize - tailLength;
    if (tailLength < kEndRecordSize ||
        platform::ReadAt(fd, tail.data(), tail.size(), int64_t(tailStart)) != tail.size()) {
        return std::nullopt;
    }
    for (size_t i = tail.size() - kEndRecordSize + 1; i-- > 0;) {
        if (ReadLe32(tail.data() + i) == kEndOfCentralDirectorySignature) {
            if (const auto place = PlaceOf(fd, tail.data() + i, i, tailStart + i, sourceSize)) {
                return place;
            }
        }
    }
    return std::nullopt;
}

// The directory's bytes, read in blocks; Bytes() gives `length` bytes at
// `at` (relative to the directory) or nullptr when the directory ends first.
class DirectoryReader {
public:
    DirectoryReader(int fd, const Place& place)
        : fd_(fd), place_(place), block_(size_t(std::min<uint64_t>(place.size, kReadBlock))) {}

    const unsigned char* Bytes(uint64_t at, uint64_t length) {
        if (at > place_.size || length > place_.size - at) {
            return nullptr;
        }
        if (at < start_ || at + length > start_ + filled_) {
            start_ = at;
            filled_ = size_t(std::min<uint64_t>(block_.size(), place_.size - at));
            if (filled_ < length || platform::ReadAt(fd_, block_.data(), filled_,
                                                     int64_t(place_.offset + at)) != filled_) {
                filled_ = 0;
                return nullptr;
            }
        }
        return block_.data() + (at - start_);
    }

private:
    int fd_;
    Place place_;
    std::vector<unsigned char> block_;
    uint64_t start_ = 0;
    size_t filled_ = 0;
};

// APPNOTE 4.3.12: one central header at `h`, whose variable fields follow it.
CentralEntry EntryOf(const unsigned char* h, uint64_t headerOffset) {
    const size_t nameLength = ReadLe16(h + 28);
    const size_t extraLength = ReadLe16(h + 30);
    const char* name = reinterpret_cast<const char*>(h + kCentralHeaderSize);
    Zip64Values values{ReadLe32(h + 24), ReadLe32(h + 20), ReadLe32(h + 42)};
    ApplyZip64Field(std::string_view(name + nameLength, extraLength), HeaderKind::kCentral,
                    &values);
    CentralEntry entry;
    entry.name.assign(name, std::find(name, name + nameLength, '\0'));
    entry.crc32 = ReadLe32(h + 16);
    entry.compressedSize = values.compressedSize;
    entry.uncompressedSize = values.uncompressedSize;
    entry.localHeaderOffset = values.localHeaderOffset;
    entry.headerOffset = headerOffset;
    entry.flags = ReadLe16(h + 8);
    return entry;
}

bool ReadEntries(int fd, const Place& place, std::vector<CentralEntry>* entries) {
    DirectoryReader reader(fd, place);
    uint64_t at = 0;
    for (uint64_t n = 0; n < place.entries; ++n) {
        const unsigned char* fixed = reader.Bytes(at, kCentralHeaderSize);
        if (fixed == nullptr || ReadLe32(fixed) != kCentralHeaderSignature) {
            return false;
        }
        const uint64_t length =
            kCentralHeaderSize + ReadLe16(fixed + 28) + ReadLe16(fixed + 30) + ReadLe16(fixed + 32);
        const unsigned char* whole = reader.Bytes(at, length);
        if (whole == nullptr) {
            return false;
        }
        entries->push_back(EntryOf(whole, place.offset + at));
        at += length;
    }
    return at == place.size;
}

}  // namespace

CentralDirectory ReadCentralDirectory(int fd, uint64_t sourceSize) {
    CentralDirectory directory;
    const std::optional<Place> place = FindPlace(fd, sourceSize);
    if (!place) {
        return directory;
    }
    // The claim is bounded by the directory's size, but memory is only spent
    // on entries that are really there.
    directory.entries.reserve(size_t(std::min<uint64_t>(place->entries, 1 << 16)));
    if (!ReadEntries(fd, *place, &directory.entries)) {
        directory.entries.clear();
        return directory;
    }
    directory.found = true;
    directory.offset = place->offset;
    return directory;
}

}  // namespace plexarc
