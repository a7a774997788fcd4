// PackageMap.cpp -- map a package, find its local headers, inflate entries in memory
#include "PackageMap.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace bench {
namespace {

// A match of these four bytes marks offset 0 of a header; the field offsets 8, 18, 26 and 28 used
// below count from there.
constexpr unsigned char kSignature[] = {'P', 'K', 3, 4};
// The name starts right after these 30 bytes, so one bounds check against this size covers each
// fixed field read below.
constexpr size_t kFixedHeader = 30;
constexpr uint16_t kMethodDeflated = 8;

uint32_t Le32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
// Low byte first, whatever the host's order or the pointer's alignment: 0x34 0x12 gives 0x1234.
uint16_t Le16(const unsigned char* p) {
    return uint16_t(p[0] | p[1] << 8);
}

}  // namespace

PackageMap::PackageMap(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    struct stat st {};
    // mmap refuses a zero length, so an empty file ends up like one that cannot be opened: null
    // data and size 0.
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        void* mapped = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (mapped != MAP_FAILED) {
            ::madvise(mapped, size_t(st.st_size), MADV_SEQUENTIAL);
            data_ = static_cast<const unsigned char*>(mapped);
            size_ = size_t(st.st_size);
        }
    }
    ::close(fd);  // the mapping outlives the descriptor
}

PackageMap::~PackageMap() {
    // A non-zero size is set only together with a successful mapping, so a failed constructor
    // leaves nothing to unmap.
    if (size_ != 0) {
        ::munmap(const_cast<unsigned char*>(data_), size_);
    }
}

std::vector<size_t> FindLocalHeaders(const PackageMap& package) {
    std::vector<size_t> offsets;
    const unsigned char* data = package.Data();
    const size_t size = package.Size();
    // Adding on the left keeps size - at from wrapping, and an unmapped package never reaches
    // memmem.
    for (size_t at = 0; at + sizeof kSignature <= size;) {
        const void* hit = memmem(data + at, size - at, kSignature, sizeof kSignature);
        if (hit == nullptr) {
            break;
        }
        offsets.push_back(size_t(static_cast<const unsigned char*>(hit) - data));
        // The signature cannot overlap itself, so stepping over all four bytes loses no match.
        at = offsets.back() + sizeof kSignature;
    }
    return offsets;
}

std::string_view EntryNameAt(const PackageMap& package, size_t offset) {
    if (offset + kFixedHeader > package.Size()) {
        return {};
    }
    const size_t length = Le16(package.Data() + offset + 26);
    if (offset + kFixedHeader + length > package.Size()) {
        return {};
    }
    // The view points into the mapping and must not outlive the package.
    return {reinterpret_cast<const char*>(package.Data() + offset + kFixedHeader), length};
}

uint64_t InflateEntryAt(const PackageMap& package, size_t offset,
                        std::vector<unsigned char>& scratch, std::string* out) {
    const size_t size = package.Size();
    if (offset + kFixedHeader > size) {
        return 0;
    }
    const unsigned char* h = package.Data() + offset;
    const uint32_t compressedSize = Le32(h + 18);
    // The name and extra field lengths vary per entry: a header at 100 with a 19-byte name and no
    // extra field has its data at 149.
    const size_t dataOffset = offset + kFixedHeader + Le16(h + 26) + Le16(h + 28);
    if (Le16(h + 8) != kMethodDeflated || dataOffset >= size) {
        return 0;
    }
    const size_t left = size - dataOffset;
    z_stream zs{};
    // Negative window bits select raw deflate, with no zlib header or checksum.
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) {
        return 0;
    }
    zs.next_in = const_cast<unsigned char*>(package.Data() + dataOffset);
    // With 1000 bytes left, a stated size of 400 gives 400, while 0 or 5000 gives 1000.
    const size_t input = compressedSize == 0 || compressedSize > left ? left : compressedSize;
    zs.avail_in = uInt(std::min<size_t>(input, UINT32_MAX));  // bench packages stay far below
    int status = Z_OK;
    // Stream end, corrupt data and input that runs out each return something other than Z_OK, so a
    // truncated entry ends the loop too. The scratch buffer must not be empty, or nothing can be
    // produced.
    while (status == Z_OK) {
        zs.next_out = scratch.data();
        zs.avail_out = uInt(scratch.size());
        status = inflate(&zs, Z_NO_FLUSH);
        if (out != nullptr) {
            out->append(reinterpret_cast<const char*>(scratch.data()),
                        scratch.size() - zs.avail_out);
        }
    }
    // Bytes produced before an error are counted as well.
    const uint64_t produced = zs.total_out;
    inflateEnd(&zs);
    return produced;
}

}  // namespace bench
