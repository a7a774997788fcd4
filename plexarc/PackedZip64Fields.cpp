// PackedZip64Fields.cpp -- rewrite the central directory with complete ZIP64 fields
#include "PackedZip64Fields.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string_view>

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

// The extra block of a central header with its ZIP64 field holding every value
// the header saturates; other fields are kept as they are.
std::string CompletedExtra(std::string_view extra, const Zip64Values& header) {
    Zip64Values values = header;
    ApplyZip64Field(extra, HeaderKind::kCentral, &values);
    std::string field;
    for (const auto& [saturated, value] :
         {std::pair{header.uncompressedSize == kSaturated32, values.uncompressedSize},
          std::pair{header.compressedSize == kSaturated32, values.compressedSize},
          std::pair{header.localHeaderOffset == kSaturated32, values.localHeaderOffset}}) {
        if (saturated) {
            PutLe(field, value, 8);
        }
    }
    std::string out;
    if (!field.empty()) {
        PutLe(out, kZip64FieldId, 2);
        PutLe(out, field.size(), 2);
        out += field;
    }
    for (size_t at = 0; at + 4 <= extra.size();) {
        const auto* p = reinterpret_cast<const unsigned char*>(extra.data()) + at;
        const size_t length = std::min<size_t>(ReadLe16(p + 2), extra.size() - at - 4);
        if (ReadLe16(p) != kZip64FieldId) {
            out.append(extra.substr(at, 4 + length));
        }
        at += 4 + length;
    }
    return out;
}

// One central header rewritten; `changed` is set when its extra block changed.
std::optional<std::string> CompletedHeader(int fd, const CentralEntry& entry, bool* changed) {
    unsigned char fixed[kCentralHeaderSize];
    if (platform::ReadAt(fd, fixed, sizeof fixed, int64_t(entry.headerOffset)) != sizeof fixed) {
        return std::nullopt;
    }
    const size_t nameLength = ReadLe16(fixed + 28), extraLength = ReadLe16(fixed + 30),
                 commentLength = ReadLe16(fixed + 32);
    std::string rest(nameLength + extraLength + commentLength, '\0');
    if (platform::ReadAt(fd, rest.data(), rest.size(),
                         int64_t(entry.headerOffset + kCentralHeaderSize)) != rest.size()) {
        return std::nullopt;
    }
    const std::string_view extra = std::string_view(rest).substr(nameLength, extraLength);
    const std::string completed =
        CompletedExtra(extra, {ReadLe32(fixed + 24), ReadLe32(fixed + 20), ReadLe32(fixed + 42)});
    *changed = *changed || completed != extra;
    std::string out(reinterpret_cast<const char*>(fixed), 30);
    PutLe(out, completed.size(), 2);
    out.append(reinterpret_cast<const char*>(fixed) + 32, kCentralHeaderSize - 32);
    out += rest.substr(0, nameLength);
    out += completed;
    out += rest.substr(nameLength + extraLength);
    return out;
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
    std::string rewritten;
    bool changed = false;
    for (const CentralEntry& entry : directory.entries) {
        const std::optional<std::string> header = CompletedHeader(fd.Get(), entry, &changed);
        if (!header) {
            return false;
        }
        rewritten += *header;
    }
    if (!changed) {
        return true;
    }
    rewritten += EndRecords(directory.entries.size(), rewritten.size(), directory.offset);
    return ::lseek(fd.Get(), off_t(directory.offset), SEEK_SET) == off_t(directory.offset) &&
           platform::WriteAll(fd.Get(), rewritten.data(), rewritten.size()) &&
           ::ftruncate(fd.Get(), off_t(directory.offset + rewritten.size())) == 0;
}

}  // namespace plexarc
