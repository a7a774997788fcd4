// LineEndings.cpp -- recognise a CR LF conversion of a whole package, and write it back
#include "LineEndings.h"

#include <cstring>
#include <vector>

#include "platform/Files.h"

namespace plexarc {
namespace {

constexpr size_t kChunk = 256 * 1024;
// Fewer pairs than this prove nothing: a small package may hold no 0A at all.
constexpr uint64_t kMinimumPairs = 8;

}  // namespace

bool LooksConvertedToCrlf(int fd, uint64_t size) {
    std::vector<unsigned char> buffer(kChunk);
    unsigned char previous = 0;
    uint64_t pairs = 0;
    for (uint64_t at = 0; at < size;) {
        const size_t got = platform::ReadAt(fd, buffer.data(), kChunk, int64_t(at));
        if (got == 0) {
            return false;
        }
        if (at == 0 && (got < 4 || std::memcmp(buffer.data(), "PK\3\4", 4) != 0)) {
            return false;
        }
        for (size_t i = 0; i < got; ++i) {
            if (buffer[i] == 0x0A) {
                if (previous != 0x0D) {
                    return false;
                }
                ++pairs;
            }
            previous = buffer[i];
        }
        at += got;
    }
    return pairs >= kMinimumPairs;
}

std::optional<uint64_t> UndoCrlf(int fd, uint64_t size, int outFd) {
    std::vector<unsigned char> in(kChunk), out;
    out.reserve(kChunk);
    uint64_t written = 0;
    bool pendingCr = false;  // a 0D ended the last chunk
    for (uint64_t at = 0; at < size;) {
        const size_t got = platform::ReadAt(fd, in.data(), kChunk, int64_t(at));
        if (got == 0) {
            return std::nullopt;
        }
        out.clear();
        for (size_t i = 0; i < got; ++i) {
            if (pendingCr && in[i] != 0x0A) {
                out.push_back(0x0D);
            }
            pendingCr = in[i] == 0x0D;
            if (!pendingCr) {
                out.push_back(in[i]);
            }
        }
        if (!platform::WriteAll(outFd, out.data(), out.size())) {
            return std::nullopt;
        }
        written += out.size();
        at += got;
    }
    if (pendingCr) {
        const unsigned char cr = 0x0D;
        if (!platform::WriteAll(outFd, &cr, 1)) {
            return std::nullopt;
        }
        ++written;
    }
    return written;
}

}  // namespace plexarc
