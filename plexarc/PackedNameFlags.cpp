// PackedNameFlags.cpp -- clear bit 11 where libzip set it on a name that is not UTF-8
#include "PackedNameFlags.h"

#include <fcntl.h>
#include <unistd.h>

#include <optional>
#include <vector>

#include "LocalHeader.h"
#include "platform/Files.h"
#include "platform/Utf16.h"

namespace plexarc {
namespace {

constexpr uint16_t kUtf8NameFlag = 0x0800;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr uint64_t kEndRecordSize = 22;
constexpr uint64_t kZip64LocatorSize = 20;
constexpr uint64_t kZip64EndRecordSize = 56;
constexpr uint64_t kCentralHeaderSize = 46;

struct Directory {
    uint64_t offset;
    uint64_t size;
};

// Where the central directory is (APPNOTE 4.3.16, and 4.3.14-15 for ZIP64).
// libzip writes no archive comment, so the end record is the file's last 22
// bytes.
std::optional<Directory> FindDirectory(int fd, uint64_t fileSize) {
    unsigned char end[kEndRecordSize];
    if (fileSize < kEndRecordSize ||
        platform::ReadAt(fd, end, sizeof end, int64_t(fileSize - kEndRecordSize)) != sizeof end ||
        ReadLe32(end) != kEndOfCentralDirectorySignature) {
        return std::nullopt;
    }
    const Directory directory{ReadLe32(end + 16), ReadLe32(end + 12)};
    if (directory.offset != UINT32_MAX && directory.size != UINT32_MAX &&
        ReadLe16(end + 10) != UINT16_MAX) {
        return directory;
    }
    unsigned char locator[kZip64LocatorSize];
    unsigned char end64[kZip64EndRecordSize];
    const uint64_t locatorAt = fileSize - kEndRecordSize - kZip64LocatorSize;
    if (fileSize < kEndRecordSize + kZip64LocatorSize ||
        platform::ReadAt(fd, locator, sizeof locator, int64_t(locatorAt)) != sizeof locator ||
        ReadLe32(locator) != kZip64LocatorSignature ||
        platform::ReadAt(fd, end64, sizeof end64, int64_t(ReadLe64(locator + 8))) != sizeof end64 ||
        ReadLe32(end64) != kZip64EndSignature) {
        return std::nullopt;
    }
    return Directory{ReadLe64(end64 + 48), ReadLe64(end64 + 40)};
}

// The local header's offset from a central header, looking in its ZIP64 extra
// field (APPNOTE 4.5.3) when the 32-bit field says so.
uint64_t LocalHeaderOffset(const unsigned char* central) {
    const uint32_t offset = ReadLe32(central + 42);
    if (offset != UINT32_MAX) {
        return offset;
    }
    const unsigned char* extra = central + kCentralHeaderSize + ReadLe16(central + 28);
    const unsigned char* extraEnd = extra + ReadLe16(central + 30);
    while (extra + 4 <= extraEnd) {
        const uint16_t id = ReadLe16(extra), length = ReadLe16(extra + 2);
        if (id == 0x0001) {
            // Only the fields whose 32-bit forms are saturated are present.
            size_t skip = (ReadLe32(central + 24) == UINT32_MAX ? 8 : 0) +
                          (ReadLe32(central + 20) == UINT32_MAX ? 8 : 0);
            return skip + 8 <= length ? ReadLe64(extra + 4 + skip) : UINT64_MAX;
        }
        extra += 4 + length;
    }
    return UINT64_MAX;
}

bool ClearFlagAt(int fd, uint64_t flagsOffset, uint16_t flags) {
    const unsigned char bytes[2] = {uint8_t(flags & 0xFF), uint8_t(flags >> 8)};
    return ::pwrite(fd, bytes, 2, off_t(flagsOffset)) == 2;
}

// Clears the mark on the local header at `offset` as well.
bool ClearLocalMark(int fd, uint64_t offset) {
    unsigned char local[8];
    if (offset == UINT64_MAX || platform::ReadAt(fd, local, sizeof local, int64_t(offset)) != 8 ||
        ReadLe32(local) != kLocalHeaderSignature) {
        return false;
    }
    return ClearFlagAt(fd, offset + 6, ReadLe16(local + 6) & ~kUtf8NameFlag);
}

}  // namespace

bool ClearFalseUtf8Flags(const std::string& path) {
    const platform::UniqueFd fd(::open(path.c_str(), O_RDWR | O_CLOEXEC));
    const std::optional<int64_t> fileSize =
        fd.IsOpen() ? platform::FileSize(fd.Get()) : std::nullopt;
    const std::optional<Directory> directory =
        fileSize ? FindDirectory(fd.Get(), uint64_t(*fileSize)) : std::nullopt;
    if (!directory || directory->size > uint64_t(*fileSize)) {
        return false;
    }
    std::vector<unsigned char> bytes(directory->size);
    if (platform::ReadAt(fd.Get(), bytes.data(), bytes.size(), int64_t(directory->offset)) !=
        bytes.size()) {
        return false;
    }
    for (size_t at = 0; at + kCentralHeaderSize <= bytes.size();) {
        const unsigned char* central = bytes.data() + at;
        const size_t nameLength = ReadLe16(central + 28);
        const size_t recordSize =
            kCentralHeaderSize + nameLength + ReadLe16(central + 30) + ReadLe16(central + 32);
        if (ReadLe32(central) != kCentralHeaderSignature || at + recordSize > bytes.size()) {
            return false;
        }
        const uint16_t flags = ReadLe16(central + 8);
        const std::string_view name(reinterpret_cast<const char*>(central) + kCentralHeaderSize,
                                    nameLength);
        if ((flags & kUtf8NameFlag) != 0 && !platform::IsValidUtf8(name) &&
            (!ClearFlagAt(fd.Get(), directory->offset + at + 8, flags & ~kUtf8NameFlag) ||
             !ClearLocalMark(fd.Get(), LocalHeaderOffset(central)))) {
            return false;
        }
        at += recordSize;
    }
    return true;
}

}  // namespace plexarc
