// WholeInflate.cpp -- libdeflate's whole-buffer inflate for entries that prove sound
#include "WholeInflate.h"

#include <libdeflate.h>

#include <memory>

#include "platform/Crc32.h"
#include "platform/Files.h"

namespace plexarc {
namespace {

// A buffer that only grows, left uninitialised: zero-filling megabytes that
// are overwritten at once would cost as much as the copy itself.
class GrowingBuffer {
public:
    // Growth drops the old block without copying it, so a larger request invalidates earlier
    // pointers and contents.
    unsigned char* Reserve(size_t size) {
        if (size > capacity_) {
            data_.reset(new unsigned char[size]);
            capacity_ = size;
        }
        return data_.get();
    }

private:
    std::unique_ptr<unsigned char[]> data_;
    size_t capacity_ = 0;
};

struct FreeDecompressor {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// One set per extraction thread, kept between entries.
struct WholeBuffers {
    GrowingBuffer in;
    GrowingBuffer out;
    // Allocation may yield null, which InflateWhole tests on each call; it is not retried on that
    // thread.
    std::unique_ptr<libdeflate_decompressor, FreeDecompressor> decompressor{
        libdeflate_alloc_decompressor()};
};

WholeBuffers& ThreadWholeBuffers() {
    thread_local WholeBuffers buffers;
    return buffers;
}

}  // namespace

std::optional<RawDeflate> InflateWhole(int fd, uint64_t offset, const KnownEntry& known,
                                       uint64_t sourceSize, OutputSink& sink) {
    // The offset is tested before the subtraction, which would otherwise wrap. With a source of
    // 100 bytes and an offset of 90, a compressed size of 20 exceeds the 10 left and is refused.
    // Zero is refused since even an empty deflate stream takes some bytes.
    if (known.compressedSize > kWholeInflateLimit || known.uncompressedSize > kWholeInflateLimit ||
        offset > sourceSize || known.compressedSize > sourceSize - offset ||
        known.compressedSize == 0) {
        return std::nullopt;
    }
    WholeBuffers& buffers = ThreadWholeBuffers();
    if (!buffers.decompressor) {
        return std::nullopt;
    }
    const size_t inSize = size_t(known.compressedSize);
    const size_t outSize = size_t(known.uncompressedSize);
    unsigned char* in = buffers.in.Reserve(inSize);
    // Reserve(0) on a fresh buffer would return null, so an empty entry asks for one byte.
    unsigned char* out = buffers.out.Reserve(outSize == 0 ? 1 : outSize);
    if (platform::ReadAt(fd, in, inSize, int64_t(offset)) != inSize) {
        return std::nullopt;
    }
    size_t usedIn = 0;
    size_t gaveOut = 0;
    const libdeflate_result result = libdeflate_deflate_decompress_ex(
        buffers.decompressor.get(), in, inSize, out, outSize, &usedIn, &gaveOut);
    // Success alone is not enough: the decoder may stop before the input ends or give fewer bytes
    // than asked, and only the two counts show it.
    if (result != LIBDEFLATE_SUCCESS || usedIn != inSize || gaveOut != outSize) {
        return std::nullopt;
    }
    // The CRC is checked before the sink sees a byte, because a refused entry is decoded again by
    // the caller.
    const uint32_t crc = platform::Crc32(0, out, outSize);
    if (crc != known.crc) {
        return std::nullopt;
    }
    sink.WriteChecked(out, outSize, crc);
    return RawDeflate{offset, known.compressedSize};
}

}  // namespace plexarc
