// ScanLocalHeaders.cpp -- find the local file headers of a damaged ZIP package
//
// The walk, over "windows": the four bytes at position p read little-endian.
//
//     p = 0
//     loop:
//         w = window(p)
//         if w is a local header signature:
//             record the 26 header bytes after it and the name (bytes past the
//             end of the file read as zero); the walk now stands after the name,
//             or after the extra field and data when the name says the entry is
//             itself a package (its own headers and end record must not count),
//             or after the data of a stored entry whose span is proven: the
//             bytes right after its declared size start a record (a local
//             header, a data descriptor, the central directory or its end
//             record) or are the end of the file, or its CRC-32 matches the
//             one in its header or in its data descriptor
//             next = (where the walk stands) - 3
//         else
//             next = p + 1
//         if next + 4 >= size: stop        (a window needs a byte after it)
//         if w is the end of central directory signature: stop
//         p = next
//
// Only windows with at least one byte after them are ever read, and a header
// found is never found again. Skipping a proven stored entry matters because
// stored data is anything at all: an embedded package under a name the keyword
// test misses (a macro-enabled workbook, a .zip) carries its own headers and end
// record, which would otherwise add entries that are not the package's and end
// the walk before the entries behind it. What follows the declared size proves
// the span whatever the CRC says, so one damaged byte inside an embedded package
// costs that package alone, not the host's entries behind it. Entries whose
// declared size leads nowhere prove nothing and are walked byte by byte.
// Reading one byte per step would be slow, so the source is read in large
// blocks and the windows between two signatures are skipped with memchr for the
// first signature byte; the windows examined, their order and the entries
// produced are those of the walk above. The holes of a sparse file are passed
// over the same way (see SkipHole).
#include "ScanLocalHeaders.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "DataDescriptor.h"
#include "EntryDecoder.h"
#include "Zip64Field.h"
#include "platform/Files.h"

namespace plexarc {
namespace {

constexpr size_t kBlockSize = 1 << 20;

// Names that mark an embedded package, tested byte-wise and with case.
constexpr std::string_view kPackageKeywords[] = {"docx", "pptx", "xlsx"};

bool NamesEmbeddedPackage(const std::string& name) {
    return std::any_of(std::begin(kPackageKeywords), std::end(kPackageKeywords),
                       [&](std::string_view k) { return name.find(k) != std::string::npos; });
}

// Reads `length` bytes at `offset`; what lies past the end reads as zero.
void ReadZeroFilled(int fd, unsigned char* out, size_t length, uint64_t offset) {
    const size_t got = platform::ReadAt(fd, out, length, int64_t(offset));
    std::memset(out + got, 0, length - got);
}

// Records that may start right after an entry's data: the next local header,
// the entry's data descriptor, or the central directory, which opens with a
// central header, with its end record when it is empty, or with the ZIP64 end
// record.
constexpr uint32_t kFollowingRecords[] = {
    kLocalHeaderSignature,           kDataDescriptorSignature, kCentralHeaderSignature,
    kEndOfCentralDirectorySignature, kZip64EndSignature,
};

// True when the bytes at `end` (the end of an entry's declared data) are the end
// of the file or the start of a record that may follow entry data. A data
// descriptor without its signature counts when it repeats the header's CRC and
// sizes, in 4 or 8 bytes.
bool RecordFollows(int fd, const LocalHeader& h, uint64_t end, uint64_t size) {
    if (end == size) {
        return true;
    }
    unsigned char next[kLongestDescriptor];
    ReadZeroFilled(fd, next, sizeof next, end);
    const uint32_t window = ReadLe32(next);
    if (std::find(std::begin(kFollowingRecords), std::end(kFollowingRecords), window) !=
        std::end(kFollowingRecords)) {
        return true;
    }
    if ((h.flags & kFlagDataDescriptor) == 0) {
        return false;
    }
    for (const DescriptorForm form : {DescriptorForm{false, false}, DescriptorForm{false, true}}) {
        const std::optional<DataDescriptor> d = ReadDescriptor(next, sizeof next, form);
        if (d && d->crc32 == h.crc32 && d->compressedSize == h.compressedSize &&
            d->uncompressedSize == h.uncompressedSize) {
            return true;
        }
    }
    return false;
}

// The length of a stored entry's data when its span is proven, else 0.
uint64_t ProvenStoredLength(int fd, const LocalEntry& entry, uint64_t size,
                            SearchAllowance* allowance) {
    const LocalHeader& h = entry.header;
    if (h.compressionMethod != kMethodStored) {
        return 0;
    }
    const uint64_t dataOffset = DataOffset(entry);
    if (SizesInDescriptor(h)) {
        const auto found = FindStoredDescriptor(fd, dataOffset, dataOffset, size, allowance);
        return found ? found->compressedSize : 0;
    }
    if (h.compressedSize == 0 || dataOffset > size || h.compressedSize > size - dataOffset) {
        return 0;
    }
    if (RecordFollows(fd, h, dataOffset + h.compressedSize, size)) {
        return h.compressedSize;
    }
    if (h.compressedSize != h.uncompressedSize || h.compressedSize > allowance->remaining) {
        return 0;
    }
    // Checking a CRC reads the data; headers that each declare the rest of the
    // file would make that quadratic, so it draws on the same allowance.
    allowance->remaining -= h.compressedSize;
    return Crc32OfRange(fd, dataOffset, h.compressedSize, size) == h.crc32 ? h.compressedSize : 0;
}

// The sizes of a header that points to its ZIP64 field, read from its extra
// block at `extraOffset` (as much of it as the file holds). A streamed entry
// whose field cannot be read keeps its sizes for the descriptor to give.
void ReadZip64Sizes(int fd, uint64_t extraOffset, uint64_t size, LocalHeader* h) {
    const uint64_t present =
        extraOffset >= size ? 0 : std::min<uint64_t>(h->extraLength, size - extraOffset);
    std::string extra(size_t(present), '\0');
    ReadZeroFilled(fd, reinterpret_cast<unsigned char*>(extra.data()), extra.size(), extraOffset);
    Zip64Values values{h->uncompressedSize, h->compressedSize, 0};
    h->zip64 = ApplyZip64Field(extra, HeaderKind::kLocal, &values);
    h->uncompressedSize = values.uncompressedSize;
    h->compressedSize = values.compressedSize;
    if ((h->flags & kFlagDataDescriptor) != 0 && h->compressedSize == kSaturated32) {
        h->compressedSize = h->uncompressedSize = 0;
    }
}

// Reads the header whose signature is at `offset`; returns where the walk
// stands afterwards.
uint64_t ReadEntry(int fd, uint64_t offset, uint64_t size, SearchAllowance* allowance,
                   LocalEntry* entry) {
    unsigned char fixed[26];
    ReadZeroFilled(fd, fixed, sizeof fixed, offset + 4);
    LocalHeader& h = entry->header;
    entry->offset = offset;
    h.versionNeeded = ReadLe16(fixed + 0);
    h.flags = ReadLe16(fixed + 2);
    h.compressionMethod = ReadLe16(fixed + 4);
    h.modificationTime = ReadLe16(fixed + 6);
    h.modificationDate = ReadLe16(fixed + 8);
    h.crc32 = ReadLe32(fixed + 10);
    h.compressedSize = ReadLe32(fixed + 14);
    h.uncompressedSize = ReadLe32(fixed + 18);
    h.nameLength = ReadLe16(fixed + 22);
    h.extraLength = ReadLe16(fixed + 24);

    uint64_t position = offset + kLocalHeaderFixedSize;
    if (h.nameLength != 0) {
        std::string raw(h.nameLength, '\0');
        ReadZeroFilled(fd, reinterpret_cast<unsigned char*>(raw.data()), raw.size(), position);
        h.name.assign(raw.c_str());  // the name ends at its first zero byte
        position += h.nameLength;
    }
    if (h.compressedSize == kSaturated32 || h.uncompressedSize == kSaturated32) {
        ReadZip64Sizes(fd, position, size, &h);
    }
    // The keyword skip trusts the size in the header; a streaming writer leaves
    // it 0, and the descriptor search below must find the end instead.
    if (NamesEmbeddedPackage(h.name) && !SizesInDescriptor(h)) {
        // A ZIP64 size may reach 2^64 - 1: past the end of the file, the walk ends.
        const uint64_t dataStart = position + h.extraLength;
        return dataStart >= size || h.compressedSize > size - dataStart
                   ? std::max(dataStart, size)
                   : dataStart + h.compressedSize;
    }
    if (const uint64_t proven = ProvenStoredLength(fd, *entry, size, allowance)) {
        return DataOffset(*entry) + proven;
    }
    return position;
}

// Disk images saved by recovery tools are often sparse. A hole reads as zeros,
// and a window that starts with a zero byte is no signature, so the walk may
// move straight to the next data. False when no data follows p.
bool SkipHole(int fd, uint64_t* p) {
    const off_t data = ::lseek(fd, off_t(*p), SEEK_DATA);
    if (data < 0) {
        return errno != ENXIO;  // ENXIO: only a hole remains; other errors: no help from lseek
    }
    *p = std::max(*p, uint64_t(data));
    return true;
}

}  // namespace

std::vector<LocalEntry> ScanLocalHeaders(int sourceFd, int64_t sourceSize,
                                         std::optional<uint64_t> directoryOffset) {
    std::vector<LocalEntry> entries;
    if (sourceFd < 0 || sourceSize <= 4) {
        return entries;
    }
    const uint64_t size = uint64_t(sourceSize);
    // Windows at p with p + 4 < size are the only ones examined.
    const uint64_t windowEnd = size - 4;
    // The block holds the windows [blockStart, blockEnd) and the 3 bytes after
    // them. It is kept while the walk stays inside it: a package of many small
    // entries has thousands of headers per block.
    std::vector<unsigned char> block(kBlockSize + 3);
    uint64_t blockStart = 0, blockEnd = 0;
    // Descriptor searches of streamed stored entries share this, so a file of
    // many such headers costs a bounded number of passes.
    SearchAllowance allowance{2 * size + (16u << 20)};

    for (uint64_t p = 0; p < windowEnd;) {
        if (p < blockStart || p >= blockEnd) {
            if (!SkipHole(sourceFd, &p) || p >= windowEnd) {
                break;  // nothing but a hole from p on: zeros hold no signature
            }
            blockStart = p;
            blockEnd = std::min<uint64_t>(p + kBlockSize, windowEnd);
            ReadZeroFilled(sourceFd, block.data(), size_t(blockEnd - p) + 3, p);
        }
        const unsigned char* base = block.data();
        const unsigned char* last = base + (blockEnd - blockStart);
        const auto* hit = static_cast<const unsigned char*>(
            std::memchr(base + (p - blockStart), 'P', size_t(last - (base + (p - blockStart)))));
        if (hit == nullptr) {
            p = blockEnd;
            continue;
        }
        const uint32_t window = ReadLe32(hit);
        const uint64_t at = blockStart + uint64_t(hit - base);
        if (window == kEndOfCentralDirectorySignature &&
            !(directoryOffset && at < *directoryOffset)) {
            break;
        }
        if (window != kLocalHeaderSignature) {
            p = at + 1;
            continue;
        }
        LocalEntry entry;
        const uint64_t standsAt = ReadEntry(sourceFd, at, size, &allowance, &entry);
        entries.push_back(std::move(entry));
        const uint64_t q = standsAt - 3;
        if (q + 4 >= size) {
            break;
        }
        p = q;
    }
    return entries;
}

}  // namespace plexarc
