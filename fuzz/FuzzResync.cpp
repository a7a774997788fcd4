// FuzzResync.cpp -- libFuzzer target: the marking inflater and the recovery of damaged deflate data
//
// The input's first 8 bytes steer, the rest is either a text or raw data:
//   byte 0 bit 0   0: the rest is a text, deflated here and damaged as steered;
//                  1: the rest is taken as deflate data as it stands
//   byte 0 bits 1-2  the damage: zeros over a span, one changed byte, or none
//   byte 1         the deflate level (mod 10)
//   bytes 2-3      where the damage starts, as a share of 65536 of the data
//   bytes 4-5      how many bytes are zeroed (mod 8192)
//   bytes 6-7      for raw data, the declared size (mod 65536) and a CRC from it
// What must hold for every input:
//  - the marking inflater decodes what zlib's deflate wrote to the same bytes,
//    every one of them known;
//  - a recovery never gives more than the declared size; "repaired" gives the
//    text itself; past a gap, the entry's full size;
//  - where the damage is a run of zeros, every byte kept before the gap is the
//    text's, and every nonzero byte after it too.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "MarkingInflater.h"
#include "RecoverDeflated.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "FuzzResync: %s\n", what);
    std::abort();
}

std::vector<unsigned char> Deflate(const unsigned char* data, size_t size, int level) {
    z_stream zs{};
    deflateInit2(&zs, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::vector<unsigned char> out(deflateBound(&zs, uLong(size)) + 16);
    zs.next_in = const_cast<unsigned char*>(data);
    zs.avail_in = uInt(size);
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

void CheckSoundStream(const std::vector<unsigned char>& packed, const unsigned char* text,
                      size_t size) {
    plexarc::MarkedOutput out;
    plexarc::InflateState state;
    if (plexarc::Inflate(packed, state, out) != plexarc::InflateStop::kEnded ||
        out.size() != size || !std::equal(out.bytes.begin(), out.bytes.end(), text)) {
        Fail("a sound stream decoded to other bytes");
    }
    for (size_t i = 0; i < out.size(); ++i) {
        if (!out.Known(i)) {
            Fail("a byte of a sound stream marked unknown");
        }
    }
}

void CheckRecovery(const plexarc::RecoveredEntry& r, uint64_t declared, const unsigned char* text,
                   bool zeroed) {
    using R = plexarc::RecoveredEntry;
    if (r.bytes.size() > declared || r.before > r.bytes.size()) {
        Fail("more bytes than the declared size");
    }
    if (r.outcome == R::kPastGap && r.bytes.size() != declared) {
        Fail("a tail placed past a gap, but not to the declared size");
    }
    if (text == nullptr) {
        return;
    }
    if (r.outcome == R::kRepaired && !std::equal(r.bytes.begin(), r.bytes.end(), text)) {
        Fail("repaired to bytes that are not the text");
    }
    if (!zeroed) {
        return;
    }
    for (size_t i = 0; i < r.bytes.size(); ++i) {
        if ((i < r.before || r.bytes[i] != 0) && r.bytes[i] != text[i]) {
            Fail("a byte not the text's kept around zeroed data");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) {
        return 0;
    }
    const bool raw = (data[0] & 1) != 0;
    const int damage = (data[0] >> 1) & 3;
    const int level = data[1] % 10;
    const size_t share = size_t(data[2] | data[3] << 8);
    const size_t zeros = size_t(data[4] | data[5] << 8) % 8192;
    const unsigned char* rest = data + 8;
    const size_t restSize = size - 8;
    if (raw) {
        const uint64_t declared = uint64_t(data[6] | data[7] << 8);
        const std::vector<unsigned char> packed(rest, rest + restSize);
        const auto r = plexarc::RecoverDeflated(packed, declared, uint32_t(declared * 2654435761u));
        CheckRecovery(r, declared, nullptr, false);
        return 0;
    }
    std::vector<unsigned char> packed = Deflate(rest, restSize, level);
    CheckSoundStream(packed, rest, restSize);
    if (packed.empty()) {
        return 0;
    }
    const size_t at = packed.size() * share / 65536;
    bool zeroed = false;
    if (damage == 1) {
        const size_t end = std::min(packed.size(), at + zeros);
        for (size_t i = at; i < end; ++i) {
            packed[i] = 0;
        }
        // Shorter runs (a long one cut by the data's end too) are not told
        // from the data.
        zeroed = end - at >= 64;
    } else if (damage == 2) {
        packed[at] = uint8_t(packed[at] ^ (data[4] | 1));
    }
    const uint32_t crc = uint32_t(crc32_z(0, rest, restSize));
    CheckRecovery(plexarc::RecoverDeflated(packed, restSize, crc), restSize, rest, zeroed);
    return 0;
}
