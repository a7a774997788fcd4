// LineEndings.cpp -- recognise a line-ending conversion of a whole package, and undo it
#include "LineEndings.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "CarriageReturns.h"
#include "LocalHeader.h"
#include "Zip64Field.h"
#include "platform/Files.h"

namespace plexarc {
namespace {

constexpr size_t kChunk = 256 * 1024;
// One pair is enough to try: the restored bytes are taken only when they put
// the directory where the end says, which a package that was not converted
// does not do.
constexpr uint64_t kMinimumPairs = 1;
// A writer's 0D 0D 0A comes out of the conversion as 0D 0A: a few such pairs
// are allowed, one in this many 0A bytes.
constexpr uint64_t kLineFeedsPerLeftPair = 64;

}  // namespace

LineEndingConversion LooksConverted(int fd, uint64_t size) {
    std::vector<unsigned char> buffer(kChunk);
    unsigned char previous = 0;
    uint64_t pairs = 0, lineFeeds = 0;
    for (uint64_t at = 0; at < size;) {
        const size_t got = platform::ReadAt(fd, buffer.data(), kChunk, int64_t(at));
        if (got == 0) {
            return LineEndingConversion::kNone;
        }
        if (at == 0 && (got < 4 || std::memcmp(buffer.data(), "PK\3\4", 4) != 0)) {
            return LineEndingConversion::kNone;
        }
        for (size_t i = 0; i < got; ++i) {
            if (buffer[i] == 0x0A) {
                ++lineFeeds;
                pairs += previous == 0x0D;
            }
            previous = buffer[i];
        }
        at += got;
    }
    if (pairs >= kMinimumPairs && pairs == lineFeeds) {
        return LineEndingConversion::kToCrlf;
    }
    if (lineFeeds > 0 && pairs * kLineFeedsPerLeftPair <= lineFeeds) {
        return LineEndingConversion::kToLf;
    }
    return LineEndingConversion::kNone;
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

namespace {

constexpr uint32_t kLocalSignature = kLocalHeaderSignature;
constexpr uint32_t kCentralSignature = kCentralHeaderSignature;
constexpr uint32_t kLocatorSignature = 0x07064b50;  // the ZIP64 end locator
constexpr uint32_t kEndSignature = kEndOfCentralDirectorySignature;
constexpr uint16_t kDataDescriptorFlag = 0x0008;

// A header whose name and extra fields run longer than this is not tried
// with a lost 0D put back in it.
constexpr size_t kMaxHeaderTried = 30 + 1024;
// Headers tried with a 0D put back, over the whole package: each trial may
// search an entry's data again.
constexpr size_t kMaxHeaderTrials = 256;

uint32_t SignatureAt(std::span<const unsigned char> in, size_t at) {
    return at + 4 <= in.size() ? ReadLe32(in.data() + at) : 0;
}

// The last position in [from, to] where one of `signatures` stands: where the
// record ends once its lost bytes are counted.
std::optional<size_t> LastSignature(std::span<const unsigned char> in, size_t from, size_t to,
                                    std::initializer_list<uint32_t> signatures) {
    for (size_t at = std::min(to, in.size()); at + 1 > from && at != SIZE_MAX; --at) {
        const uint32_t s = SignatureAt(in, at);
        if (std::find(signatures.begin(), signatures.end(), s) != signatures.end()) {
            return at;
        }
        if (at == 0) {
            break;
        }
    }
    return std::nullopt;
}

// `bytes` with a 0D put back before each of `at` (ascending) appended to `out`.
void AppendWithCrs(std::span<const unsigned char> bytes, const std::vector<size_t>& at,
                   std::vector<unsigned char>* out) {
    size_t from = 0;
    for (const size_t c : at) {
        out->insert(out->end(), bytes.begin() + ptrdiff_t(from), bytes.begin() + ptrdiff_t(c));
        out->push_back(0x0D);
        from = c;
    }
    out->insert(out->end(), bytes.begin() + ptrdiff_t(from), bytes.end());
}

// The first `count` 0A bytes of `bytes`, or nullopt when it has fewer.
std::optional<std::vector<size_t>> FirstLineFeeds(std::span<const unsigned char> bytes,
                                                  size_t count) {
    std::vector<size_t> at;
    for (size_t i = 0; i < bytes.size() && at.size() < count; ++i) {
        if (bytes[i] == 0x0A) {
            at.push_back(i);
        }
    }
    return at.size() == count ? std::optional(at) : std::nullopt;
}

// What a directory record must repeat of its entry's local header.
struct LocalFacts {
    uint64_t offset = 0;
    uint32_t crc = 0;
};

class Walk {
public:
    explicit Walk(std::span<const unsigned char> in) : in_(in), workLeft_(CarriageReturnSlack()) {
        out_.reserve(in.size() + in.size() / 64);
    }

    std::optional<std::vector<unsigned char>> Run() {
        while (at_ < in_.size()) {
            const uint32_t s = SignatureAt(in_, at_);
            const bool stepped =
                s == kLocalSignature     ? Local()
                : s == kCentralSignature ? Central()
                : s == kZip64EndSignature || s == kLocatorSignature || s == kEndSignature ? Tail()
                                                                                          : false;
            if (!stepped) {
                return std::nullopt;
            }
        }
        return std::move(out_);
    }

private:
    // A local entry: first as its header stands, its data's lost 0D bytes
    // proven by its CRC; then with one 0D put back at each 0A of the header
    // (its CRC, sizes and time are bytes like any other), proven the same
    // way; else as it stands, its 0D bytes put back where nothing proves them.
    bool Local() {
        if (at_ + 30 > in_.size()) {
            return false;
        }
        const std::span<const unsigned char> asItStands = in_.subspan(at_);
        if (LocalFrom(asItStands, 0, kProven)) {
            return true;
        }
        const size_t named =
            30 + size_t(ReadLe16(in_.data() + at_ + 26)) + ReadLe16(in_.data() + at_ + 28);
        const size_t window = std::min({named, kMaxHeaderTried, in_.size() - at_});
        std::vector<unsigned char> patched;
        for (size_t q = 4; q < window && headerTrials_ < kMaxHeaderTrials; ++q) {
            if (in_[at_ + q] != 0x0A) {
                continue;
            }
            ++headerTrials_;
            patched.assign(in_.begin() + ptrdiff_t(at_), in_.begin() + ptrdiff_t(at_ + q));
            patched.push_back(0x0D);
            patched.insert(patched.end(), in_.begin() + ptrdiff_t(at_ + q),
                           in_.begin() + ptrdiff_t(std::min(in_.size(), at_ + kMaxHeaderTried)));
            if (LocalFrom(patched, 1, kProven)) {
                return true;
            }
        }
        return LocalFrom(asItStands, 0, kUnproven);
    }

    enum Proof : uint8_t { kProven, kUnproven };

    // The entry whose header (restored) starts `h`, `lost` bytes of it lost
    // in the converted file; appended to the output and stepped past when its
    // layout holds (and, when `proof` asks, its data's CRC proves it).
    bool LocalFrom(std::span<const unsigned char> h, size_t lost, Proof proof) {
        if (h.size() < 30) {
            return false;
        }
        const size_t headerLength = 30 + size_t(ReadLe16(h.data() + 26)) + ReadLe16(h.data() + 28);
        if (headerLength > h.size() || at_ + headerLength - lost > in_.size()) {
            return false;
        }
        Zip64Values sizes{ReadLe32(h.data() + 22), ReadLe32(h.data() + 18), 0};
        const std::string_view extra(
            reinterpret_cast<const char*>(h.data()) + 30 + ReadLe16(h.data() + 26),
            ReadLe16(h.data() + 28));
        const bool zip64 = ApplyZip64Field(extra, HeaderKind::kLocal, &sizes);
        EntryCheck check{ReadLe16(h.data() + 8), ReadLe32(h.data() + 14), sizes.uncompressedSize};
        const size_t data = at_ + headerLength - lost;
        std::optional<size_t> next;  // where the data ends in the converted bytes
        size_t missing = 0;
        size_t descriptor = 0;  // the data descriptor's length, when one follows
        if ((ReadLe16(h.data() + 6) & kDataDescriptorFlag) != 0) {
            descriptor = zip64 ? 24 : 16;
            next = StreamedEnd(data, descriptor, &check, &missing);
        } else if (sizes.compressedSize <= in_.size()) {
            const size_t end = data + size_t(sizes.compressedSize);
            next = LastSignature(in_, data, end, {kLocalSignature, kCentralSignature});
            missing = next ? end - *next : 0;
        }
        if (!next) {
            return false;
        }
        const std::span<const unsigned char> bytes = in_.subspan(data, *next - data);
        std::optional<std::vector<size_t>> at =
            PlaceCarriageReturns(bytes, missing, check, &workLeft_);
        if (!at && proof == kUnproven) {
            at = FirstLineFeeds(bytes, missing);
        }
        if (!at) {
            return false;
        }
        locals_[std::string(reinterpret_cast<const char*>(h.data()) + 30,
                            ReadLe16(h.data() + 26))] = {out_.size(), check.crc};
        out_.insert(out_.end(), h.begin(), h.begin() + ptrdiff_t(headerLength));
        AppendWithCrs(bytes, *at, &out_);
        out_.insert(out_.end(), in_.begin() + ptrdiff_t(*next),
                    in_.begin() + ptrdiff_t(*next + descriptor));
        at_ = *next + descriptor;
        return true;
    }

    // A streamed entry's data ends at the data descriptor whose compressed
    // size, less the 0D bytes lost before it, reaches it; the descriptor
    // gives the CRC and size to prove them by.
    std::optional<size_t> StreamedEnd(size_t data, size_t descriptor, EntryCheck* check,
                                      size_t* missing) const {
        size_t lineFeeds = 0;
        for (size_t q = data; q + descriptor <= in_.size(); ++q) {
            if (SignatureAt(in_, q) == kDataDescriptorSignature) {
                const unsigned char* d = in_.data() + q;
                const uint64_t compressed = descriptor == 24 ? ReadLe64(d + 8) : ReadLe32(d + 8);
                if (compressed >= q - data && compressed - (q - data) <= lineFeeds) {
                    *missing = size_t(compressed - (q - data));
                    check->crc = ReadLe32(d + 4);
                    check->size = descriptor == 24 ? ReadLe64(d + 16) : ReadLe32(d + 12);
                    return q;
                }
            }
            lineFeeds += in_[q] == 0x0A;
        }
        return std::nullopt;
    }

    // A directory record: as it stands when the next record follows right
    // after it, else with one 0D put back at the 0A of it that makes it end
    // where the next one starts and name its entry's offset and CRC.
    bool Central() {
        if (at_ + 46 > in_.size()) {
            return false;
        }
        if (!cdStart_) {
            cdStart_ = out_.size();
        }
        const auto length = [](std::span<const unsigned char> r) {
            return 46 + size_t(ReadLe16(r.data() + 28)) + ReadLe16(r.data() + 30) +
                   ReadLe16(r.data() + 32);
        };
        const auto followed = [&](size_t end) {
            const uint32_t s = SignatureAt(in_, end);
            return s == kCentralSignature || s == kZip64EndSignature || s == kLocatorSignature ||
                   s == kEndSignature;
        };
        const size_t asItStands = length(in_.subspan(at_));
        if (followed(at_ + asItStands)) {
            out_.insert(out_.end(), in_.begin() + ptrdiff_t(at_),
                        in_.begin() + ptrdiff_t(at_ + asItStands));
            at_ += asItStands;
            return true;
        }
        const size_t window = std::min({asItStands, kMaxHeaderTried, in_.size() - at_});
        std::vector<unsigned char> patched;
        for (size_t q = 4; q < window; ++q) {
            if (in_[at_ + q] != 0x0A) {
                continue;
            }
            patched.assign(in_.begin() + ptrdiff_t(at_), in_.begin() + ptrdiff_t(at_ + q));
            patched.push_back(0x0D);
            patched.insert(
                patched.end(), in_.begin() + ptrdiff_t(at_ + q),
                in_.begin() + ptrdiff_t(std::min(in_.size(), at_ + 3 * kMaxHeaderTried)));
            const size_t restored = length(patched);
            if (restored <= patched.size() && followed(at_ + restored - 1) &&
                NamesItsEntry(std::span(patched).first(restored))) {
                out_.insert(out_.end(), patched.begin(), patched.begin() + ptrdiff_t(restored));
                at_ += restored - 1;
                return true;
            }
        }
        return false;
    }

    bool NamesItsEntry(std::span<const unsigned char> r) const {
        if (r.size() < 46) {
            return false;
        }
        const size_t nameLength = ReadLe16(r.data() + 28);
        if (46 + nameLength > r.size()) {
            return false;
        }
        const auto found =
            locals_.find(std::string(reinterpret_cast<const char*>(r.data()) + 46, nameLength));
        if (found == locals_.end()) {
            return false;
        }
        Zip64Values values{ReadLe32(r.data() + 24), ReadLe32(r.data() + 20),
                           ReadLe32(r.data() + 42)};
        const size_t extraAt = 46 + nameLength;
        const size_t extraLength = std::min<size_t>(ReadLe16(r.data() + 30), r.size() - extraAt);
        ApplyZip64Field(
            std::string_view(reinterpret_cast<const char*>(r.data()) + extraAt, extraLength),
            HeaderKind::kCentral, &values);
        return values.localHeaderOffset == found->second.offset &&
               ReadLe32(r.data() + 16) == found->second.crc;
    }

    // The ends of the directory: each record is as long as its kind says; one
    // lost 0D goes where the record then points at the directory as restored.
    bool Tail() {
        const uint32_t s = SignatureAt(in_, at_);
        size_t length = 0;
        if (s == kLocatorSignature) {
            length = 20;
        } else if (s == kEndSignature) {
            length = at_ + 22 <= in_.size() ? 22 + size_t(ReadLe16(in_.data() + at_ + 20)) : 22;
        } else {
            length =
                at_ + 12 <= in_.size()
                    ? 12 + size_t(std::min<uint64_t>(ReadLe64(in_.data() + at_ + 4), in_.size()))
                    : 56;
        }
        // Bytes after the end record (a writer's padding, a signature) are
        // kept as they are.
        const size_t available = in_.size() - at_;
        const std::optional<size_t> next =
            s == kEndSignature
                ? std::optional<size_t>(at_ + std::min(length, available))
                : LastSignature(in_, at_ + 4, at_ + length,
                                {kZip64EndSignature, kLocatorSignature, kEndSignature});
        if (!next || *next > at_ + length) {
            return false;
        }
        const std::span<const unsigned char> record = in_.subspan(at_, *next - at_);
        const size_t missing = at_ + length - *next;
        std::optional<std::vector<size_t>> at = std::vector<size_t>{};
        if (missing == 1) {
            at = PlaceInRecord(
                record, [&](std::span<const unsigned char> r) { return PointsAtDirectory(r); });
        } else if (missing > 1) {
            at = std::nullopt;
        }
        if (!at) {
            return false;
        }
        if (s == kZip64EndSignature) {
            zip64End_ = out_.size();
        }
        AppendWithCrs(record, *at, &out_);
        at_ = *next;
        if (s == kEndSignature) {
            out_.insert(out_.end(), in_.begin() + ptrdiff_t(at_), in_.end());
            at_ = in_.size();
        }
        return true;
    }

    bool PointsAtDirectory(std::span<const unsigned char> r) const {
        if (!cdStart_) {
            return false;
        }
        const uint32_t s = ReadLe32(r.data());
        if (s == kEndSignature && r.size() >= 22) {
            const uint32_t offset = ReadLe32(r.data() + 16);
            return offset == kSaturated32 || offset == *cdStart_;
        }
        if (s == kZip64EndSignature && r.size() >= 56) {
            return ReadLe64(r.data() + 48) == *cdStart_;
        }
        if (s == kLocatorSignature && r.size() >= 20) {
            return zip64End_ && ReadLe64(r.data() + 8) == *zip64End_;
        }
        return false;
    }

    // The one 0A of `record` before which a 0D makes `fits` hold.
    template <typename Fits>
    static std::optional<std::vector<size_t>> PlaceInRecord(std::span<const unsigned char> record,
                                                            Fits fits) {
        std::vector<unsigned char> trial;
        for (size_t c = 0; c < std::min(record.size(), kMaxHeaderTried); ++c) {
            if (record[c] != 0x0A) {
                continue;
            }
            trial.clear();
            AppendWithCrs(record, {c}, &trial);
            if (fits(trial)) {
                return std::vector<size_t>{c};
            }
        }
        return std::nullopt;
    }

    std::span<const unsigned char> in_;
    uint64_t workLeft_;  // the slack the entries' searches may still take
    size_t headerTrials_ = 0;
    std::vector<unsigned char> out_;
    size_t at_ = 0;
    std::unordered_map<std::string, LocalFacts> locals_;
    std::optional<uint64_t> cdStart_;
    std::optional<uint64_t> zip64End_;
};

}  // namespace

std::optional<std::vector<unsigned char>> PutBackCarriageReturns(
    std::span<const unsigned char> in) {
    return Walk(in).Run();
}

}  // namespace plexarc
