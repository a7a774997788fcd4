// EntryDecoder.cpp -- streaming inflate, copy and descriptor search for one entry
#include "EntryDecoder.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

#include "DataDescriptor.h"
#include "LocalHeader.h"
#include "platform/Crc32.h"
#include "platform/Files.h"

namespace plexarc {
namespace {

constexpr size_t kInputChunk = 64 * 1024;
constexpr size_t kSearchBlock = 256 * 1024;

// Whether a descriptor at `b` (with `room` bytes after b in the source) gives
// `length` as both sizes, as a stored entry's does; its CRC goes to `crc`.
// Tried at every byte of a search: whatever its form, a descriptor's
// compressed size starts 4 or 8 bytes in, so most places are passed over on
// two loads.
bool DescriptorMatches(const unsigned char* b, uint64_t room, uint64_t length, uint32_t* crc) {
    const uint32_t low = uint32_t(length);
    if (ReadLe32(b + 4) != low && ReadLe32(b + 8) != low) {
        return false;
    }
    const size_t available = size_t(std::min<uint64_t>(room, kLongestDescriptor));
    for (const DescriptorForm form : kDescriptorForms) {
        const std::optional<DataDescriptor> d = ReadDescriptor(b, available, form);
        if (d && d->compressedSize == length && d->uncompressedSize == length) {
            *crc = d->crc32;
            return true;
        }
    }
    return false;
}

// The decoders' buffers, allocated once per extraction thread rather than once
// per entry: a package of thousands of small parts would otherwise spend much
// of its time allocating and zero-filling them.
struct DecodeBuffers {
    std::vector<unsigned char> in = std::vector<unsigned char>(kInputChunk);
    std::vector<unsigned char> out = std::vector<unsigned char>(kDecodeChunk);
    std::vector<unsigned char> search;  // made on first use: most packages never search
};

DecodeBuffers& ThreadBuffers() {
    thread_local DecodeBuffers buffers;
    return buffers;
}

std::vector<unsigned char>& SearchBuffer() {
    std::vector<unsigned char>& search = ThreadBuffers().search;
    search.resize(kSearchBlock + kLongestDescriptor);
    return search;
}

}  // namespace

bool OutputSink::Write(const unsigned char* data, size_t length) {
    return Put(data, length, nullptr);
}

bool OutputSink::WriteChecked(const unsigned char* data, size_t length, uint32_t crc) {
    return Put(data, length, &crc);
}

bool OutputSink::Put(const unsigned char* data, size_t length, const uint32_t* knownCrc) {
    if (full_) {
        return false;
    }
    const uint64_t wanted = std::min<uint64_t>(length, limit_ - written_);
    const uint64_t granted = budget_->Take(wanted);
    errno = 0;
    if (granted > 0 && fd_ >= 0 && !platform::WriteAll(fd_, data, size_t(granted))) {
        writeError_ = errno != 0 ? errno : EIO;  // a write of 0 bytes sets no errno
        full_ = true;
        return false;
    }
    // A CRC the caller took is of all `length` bytes from the entry's start.
    crc_ = knownCrc != nullptr && written_ == 0 && granted == length
               ? *knownCrc
               : platform::Crc32(crc_, data, size_t(granted));
    written_ += granted;
    if (granted < length || written_ == limit_) {
        full_ = true;
    }
    return !full_;
}

InflateResult InflateRange(int fd, uint64_t offset, uint64_t maxInput, uint64_t sourceSize,
                           OutputSink& sink) {
    InflateResult result;
    if (offset >= sourceSize || maxInput == 0 || !sink.WantsMore()) {
        return result;
    }
    uint64_t inputLeft = std::min(maxInput, sourceSize - offset);
    // Raw deflate (negative window bits): ZIP entries carry no zlib wrapper.
    z_stream zs{};
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) {
        return result;
    }
    const std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&zs, inflateEnd);
    std::vector<unsigned char>& in = ThreadBuffers().in;
    std::vector<unsigned char>& out = ThreadBuffers().out;
    uint64_t position = offset;
    while (sink.WantsMore()) {
        if (zs.avail_in == 0 && inputLeft > 0) {
            const size_t want = size_t(std::min<uint64_t>(in.size(), inputLeft));
            const size_t got = platform::ReadAt(fd, in.data(), want, int64_t(position));
            // A source that ends early (it shrank, a read failed) has no more
            // to give; what zlib still holds is decoded below all the same.
            inputLeft = got == 0 ? 0 : inputLeft - got;
            position += got;
            zs.next_in = in.data();
            zs.avail_in = uInt(got);
        }
        zs.next_out = out.data();
        zs.avail_out = uInt(out.size());
        const int status = inflate(&zs, Z_NO_FLUSH);
        const size_t produced = out.size() - zs.avail_out;
        if (produced > 0 && !sink.Write(out.data(), produced)) {
            break;
        }
        if (status == Z_STREAM_END) {
            result.streamEnded = true;
            break;
        }
        // Corrupt data ends the entry with what came before it. Once the input
        // is used up, zlib may still hold output that did not fit the buffer
        // (the rest of a long match), so it is called again: only a call that
        // can make no progress (Z_BUF_ERROR) says the data ran out.
        if (status != Z_OK) {
            break;
        }
    }
    result.inputUsed = zs.total_in;
    return result;
}

void CopyRange(int fd, uint64_t offset, uint64_t length, uint64_t sourceSize, OutputSink& sink) {
    if (offset >= sourceSize) {
        return;
    }
    uint64_t left = std::min(length, sourceSize - offset);
    std::vector<unsigned char>& buffer = ThreadBuffers().out;
    while (left > 0 && sink.WantsMore()) {
        const size_t got = platform::ReadAt(
            fd, buffer.data(), size_t(std::min<uint64_t>(buffer.size(), left)), int64_t(offset));
        if (got == 0 || !sink.Write(buffer.data(), got)) {
            return;
        }
        offset += got;
        left -= got;
    }
}

std::optional<DataDescriptor> FindStoredDescriptor(int fd, uint64_t dataOffset, uint64_t nextHeader,
                                                   uint64_t sourceSize,
                                                   SearchAllowance* allowance) {
    const uint64_t fallbackEnd = std::max(dataOffset, std::min(nextHeader, sourceSize));
    std::vector<unsigned char>& block = SearchBuffer();
    // The CRC of the data before the block, then of the block up to `summed`: a
    // candidate descriptor extends it from the last candidate on, so data full
    // of descriptor-like runs costs one pass, not one pass per run.
    uint32_t crc = 0;
    for (uint64_t start = dataOffset; start + 12 <= sourceSize;) {
        size_t positions = size_t(std::min<uint64_t>(kSearchBlock, sourceSize - 12 - start + 1));
        bool lastBlock = false;
        if (start + positions > fallbackEnd) {
            // Positions past the next header cost allowance; without it, search
            // only up to that header.
            const uint64_t beyond = start + positions - std::max(start, fallbackEnd);
            if (allowance->remaining >= beyond) {
                allowance->remaining -= beyond;
            } else {
                positions = size_t(start < fallbackEnd ? fallbackEnd - start : 0);
                lastBlock = true;
            }
        }
        if (positions == 0) {
            break;
        }
        const size_t got =
            platform::ReadAt(fd, block.data(), positions + kLongestDescriptor, int64_t(start));
        if (got < positions + 11) {
            // The source ended early (it shrank, or a read failed): only
            // positions with a whole 12-byte descriptor in what was read count,
            // since the buffer holds an earlier block's bytes past `got`.
            positions = got < 12 ? 0 : got - 11;
            lastBlock = true;
        }
        size_t summed = 0;
        for (size_t i = 0; i < positions; ++i) {
            uint32_t recorded = 0;
            const uint64_t length = start + i - dataOffset;
            if (!DescriptorMatches(block.data() + i, got - i, length, &recorded)) {
                continue;
            }
            crc = platform::Crc32(crc, block.data() + summed, i - summed);
            summed = i;
            if (crc == recorded) {
                return DataDescriptor{recorded, length, length};
            }
        }
        if (lastBlock) {
            break;
        }
        crc = platform::Crc32(crc, block.data() + summed, positions - summed);
        start += positions;
    }
    return std::nullopt;
}

StoredSpan FindStoredSpan(int fd, uint64_t dataOffset, uint64_t nextRecord, uint64_t sourceSize,
                          SearchAllowance* allowance) {
    const uint64_t fallbackEnd = std::max(dataOffset, std::min(nextRecord, sourceSize));
    if (auto found = FindStoredDescriptor(fd, dataOffset, nextRecord, sourceSize, allowance)) {
        return {found->compressedSize, found};
    }
    if (auto last = DescriptorEndingAt(fd, dataOffset, fallbackEnd, sourceSize)) {
        return {last->compressedSize, last};
    }
    return {fallbackEnd - dataOffset, std::nullopt};
}

std::optional<uint32_t> Crc32OfRange(int fd, uint64_t offset, uint64_t length,
                                     uint64_t sourceSize) {
    if (offset > sourceSize || length > sourceSize - offset) {
        return std::nullopt;
    }
    std::vector<unsigned char>& buffer = SearchBuffer();
    uint32_t crc = 0;
    while (length > 0) {
        const size_t want = size_t(std::min<uint64_t>(buffer.size(), length));
        const size_t got = platform::ReadAt(fd, buffer.data(), want, int64_t(offset));
        if (got != want) {
            return std::nullopt;
        }
        crc = platform::Crc32(crc, buffer.data(), got);
        offset += got;
        length -= got;
    }
    return crc;
}

}  // namespace plexarc
