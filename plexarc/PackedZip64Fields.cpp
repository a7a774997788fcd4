// PackedZip64Fields.cpp -- rewrite the central directory with complete ZIP64 fields
#include "PackedZip64Fields.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "CentralDirectory.h"
#include "LocalHeader.h"
#include "Zip64Field.h"
#include "platform/Files.h"

namespace plexarc {
namespace {

constexpr uint64_t kCentralHeaderSize = 46;

void PutLe(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out += char((value >> (8 * i)) & 0xFF);
    }
}

// A central header as stored, and the values its ZIP64 field gives.
struct StoredHeader {
    std::string fixed;  // the 46 bytes
    std::string name, extra, comment;
    Zip64Values header;  // the 32-bit fields, widened
    Zip64Values values;  // with the ZIP64 field's values (0xFFFFFFFF where it lacks one)
};

std::optional<StoredHeader> ReadHeader(int fd, const CentralEntry& entry) {
    StoredHeader h;
    h.fixed.resize(kCentralHeaderSize);
    if (platform::ReadAt(fd, h.fixed.data(), h.fixed.size(), int64_t(entry.headerOffset)) !=
        h.fixed.size()) {
        return std::nullopt;
    }
    const auto* fixed = reinterpret_cast<const unsigned char*>(h.fixed.data());
    const size_t nameLength = ReadLe16(fixed + 28), extraLength = ReadLe16(fixed + 30),
                 commentLength = ReadLe16(fixed + 32);
    std::string rest(nameLength + extraLength + commentLength, '\0');
    if (platform::ReadAt(fd, rest.data(), rest.size(),
                         int64_t(entry.headerOffset + kCentralHeaderSize)) != rest.size()) {
        return std::nullopt;
    }
    h.name = rest.substr(0, nameLength);
    h.extra = rest.substr(nameLength, extraLength);
    h.comment = rest.substr(nameLength + extraLength);
    h.header = {ReadLe32(fixed + 24), ReadLe32(fixed + 20), ReadLe32(fixed + 42)};
    h.values = h.header;
    ApplyZip64Field(h.extra, HeaderKind::kCentral, &h.values);
    return h;
}

// Whether libzip left this header's field short of a value it points to.
bool Incomplete(const StoredHeader& h) {
    const auto lacks = [](uint64_t header, uint64_t value) {
        return header == kSaturated32 && value == kSaturated32;
    };
    return lacks(h.header.uncompressedSize, h.values.uncompressedSize) ||
           lacks(h.header.compressedSize, h.values.compressedSize) ||
           lacks(h.header.localHeaderOffset, h.values.localHeaderOffset);
}

// The header with a ZIP64 field of all three values, when it has or needs
// one; other extra fields are kept as they are.
std::string Rewritten(const StoredHeader& h) {
    const bool zip64 = h.header.uncompressedSize == kSaturated32 ||
                       h.header.compressedSize == kSaturated32 ||
                       h.header.localHeaderOffset == kSaturated32;
    std::string extra;
    if (zip64) {
        PutLe(extra, kZip64FieldId, 2);
        PutLe(extra, 24, 2);
        PutLe(extra, h.values.uncompressedSize, 8);
        PutLe(extra, h.values.compressedSize, 8);
        PutLe(extra, h.values.localHeaderOffset, 8);
    }
    for (size_t at = 0; at + 4 <= h.extra.size();) {
        const auto* p = reinterpret_cast<const unsigned char*>(h.extra.data()) + at;
        const size_t length = std::min<size_t>(ReadLe16(p + 2), h.extra.size() - at - 4);
        if (ReadLe16(p) != kZip64FieldId) {
            extra.append(h.extra, at, 4 + length);
        }
        at += 4 + length;
    }
    std::string out = h.fixed;
    if (zip64) {
        out.replace(20, 8, std::string(8, '\xFF'));  // both sizes
        out.replace(42, 4, std::string(4, '\xFF'));  // the local header's offset
    }
    std::string length;
    PutLe(length, extra.size(), 2);
    out.replace(30, 2, length);
    return out + h.name + extra + h.comment;
}

// APPNOTE 4.3.14-16: the ZIP64 end record, its locator and the end record for
// a directory of `entries` entries and `size` bytes at `offset`.
std::string EndRecords(uint64_t entries, uint64_t size, uint64_t offset) {
    std::string out;
    PutLe(out, kZip64EndSignature, 4);
    PutLe(out, 44, 8);  // the record's size after this field
    PutLe(out, 45, 2);  // version made by: 4.5, ZIP64
    PutLe(out, 45, 2);  // version needed
    PutLe(out, 0, 4);
    PutLe(out, 0, 4);
    PutLe(out, entries, 8);
    PutLe(out, entries, 8);
    PutLe(out, size, 8);
    PutLe(out, offset, 8);
    PutLe(out, 0x07064b50, 4);
    PutLe(out, 0, 4);
    PutLe(out, offset + size, 8);
    PutLe(out, 1, 4);
    PutLe(out, kEndOfCentralDirectorySignature, 4);
    PutLe(out, 0, 4);
    PutLe(out, std::min<uint64_t>(entries, 0xFFFF), 2);
    PutLe(out, std::min<uint64_t>(entries, 0xFFFF), 2);
    PutLe(out, std::min<uint64_t>(size, kSaturated32), 4);
    PutLe(out, std::min<uint64_t>(offset, kSaturated32), 4);
    PutLe(out, 0, 2);
    return out;
}

}  // namespace

bool CompleteZip64Fields(const std::string& path) {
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
    std::vector<StoredHeader> headers;
    bool mend = false;
    for (const CentralEntry& entry : directory.entries) {
        std::optional<StoredHeader> header = ReadHeader(fd.Get(), entry);
        if (!header) {
            return false;
        }
        mend = mend || Incomplete(*header) || header->values.uncompressedSize == kSaturated32 ||
               header->values.compressedSize == kSaturated32;
        headers.push_back(std::move(*header));
    }
    if (!mend) {
        return true;
    }
    std::string rewritten;
    for (const StoredHeader& header : headers) {
        rewritten += Rewritten(header);
    }
    rewritten += EndRecords(directory.entries.size(), rewritten.size(), directory.offset);
    return ::lseek(fd.Get(), off_t(directory.offset), SEEK_SET) == off_t(directory.offset) &&
           platform::WriteAll(fd.Get(), rewritten.data(), rewritten.size()) &&
           ::ftruncate(fd.Get(), off_t(directory.offset + rewritten.size())) == 0;
}

}  // namespace plexarc
