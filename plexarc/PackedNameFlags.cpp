// PackedNameFlags.cpp -- set bit 11 on exactly the UTF-8 names of a written archive
#include "PackedNameFlags.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

#include "CentralDirectory.h"
#include "LocalHeader.h"
#include "platform/Files.h"
#include "platform/Utf16.h"

namespace plexarc {
namespace {

// Patches the general purpose flags of an already written archive in place, two bytes at a time,
// so nothing in it moves or changes length. MarkUtf8Names walks the central directory and, where
// an entry's bit 11 differs from what WantsUtf8Flag asks of its name, writes the central header
// first and then the local one. The predicates look only at a name and touch no file.
constexpr uint16_t kUtf8NameFlag = 0x0800;

bool IsAscii(std::string_view name) {
    return std::all_of(name.begin(), name.end(), [](char c) { return (c & 0x80) == 0; });
}

// ASCII names read the same either way; libzip leaves them unmarked.
bool WantsUtf8Flag(std::string_view name) {
    return !IsAscii(name) && platform::IsValidUtf8(name);
}

bool WriteFlags(int fd, uint64_t flagsOffset, uint16_t flags) {
    const unsigned char bytes[2] = {uint8_t(flags & 0xFF), uint8_t(flags >> 8)};
    return ::pwrite(fd, bytes, 2, off_t(flagsOffset)) == 2;
}

// Gives the local header at `offset` the mark the central header has.
bool MarkLocalHeader(int fd, uint64_t offset, bool utf8) {
    // Eight bytes reach just past the flags at byte 6; the signature is checked before anything is
    // written at that offset.
    unsigned char local[8];
    if (platform::ReadAt(fd, local, sizeof local, int64_t(offset)) != sizeof local ||
        ReadLe32(local) != kLocalHeaderSignature) {
        return false;
    }
    const uint16_t flags = ReadLe16(local + 6);
    // The local header's other flag bits stay: 0x0002 becomes 0x0802 when marked.
    return WriteFlags(fd, offset + 6, utf8 ? flags | kUtf8NameFlag : flags & ~kUtf8NameFlag);
}

}  // namespace

bool IsUtf8ForLibzip(std::string_view name) {
    const bool control = std::any_of(name.begin(), name.end(), [](char c) {
        // Without the cast, where char is signed, a byte such as 0xC3 would be negative and pass
        // for a control.
        return (unsigned char)c < 0x20 && c != '\t' && c != '\r' && c != '\n';
    });
    return !control && platform::IsValidUtf8(name);
}

bool NeedsNameFlagPass(std::string_view name) {
    return !platform::IsValidUtf8(name) || (!IsUtf8ForLibzip(name) && !IsAscii(name));
}

bool MarkUtf8Names(const std::string& path) {
    const platform::UniqueFd fd(::open(path.c_str(), O_RDWR | O_CLOEXEC));
    const std::optional<int64_t> fileSize =
        fd.IsOpen() ? platform::FileSize(fd.Get()) : std::nullopt;
    if (!fileSize) {
        return false;
    }
    const CentralDirectory directory = ReadCentralDirectory(fd.Get(), uint64_t(*fileSize));
    if (!directory.found) {
        return false;
    }
    for (const CentralEntry& entry : directory.entries) {
        const bool utf8 = WantsUtf8Flag(entry.name);
        if (((entry.flags & kUtf8NameFlag) != 0) == utf8) {
            continue;
        }
        const uint16_t flags = utf8 ? entry.flags | kUtf8NameFlag : entry.flags & ~kUtf8NameFlag;
        // The flags sit at byte 8 here, against 6 in a local header. A failure stops the pass,
        // with earlier entries already patched.
        if (!WriteFlags(fd.Get(), entry.headerOffset + 8, flags) ||
            !MarkLocalHeader(fd.Get(), entry.localHeaderOffset, utf8)) {
            return false;
        }
    }
    return true;
}

}  // namespace plexarc
