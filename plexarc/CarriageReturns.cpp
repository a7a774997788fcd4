// CarriageReturns.cpp -- find where a transfer took out the CR of an entry's CR LF pairs
#include "CarriageReturns.h"

#include <zlib.h>

#include <algorithm>
#include <array>

#include "platform/Crc32.h"

namespace plexarc {
namespace {

constexpr unsigned char kCr = 0x0D;
constexpr unsigned char kLf = 0x0A;
constexpr size_t kNone = SIZE_MAX;

// The trials may inflate this many times the entry's data, and a little more.
constexpr uint64_t kWorkPerByte = 256;
constexpr uint64_t kWorkSlack = uint64_t(16) << 20;

// A raw inflate that can be copied at any point: trials start from the state
// the bytes before them left, not from the entry's start.
class Stream {
public:
    enum Status { kMore, kEnded, kFailed };

    Stream() {
        ok_ = inflateInit2(&s_, -MAX_WBITS) == Z_OK;
    }
    Stream(const Stream& from) {
        ok_ = from.ok_ && inflateCopy(&s_, const_cast<z_stream*>(&from.s_)) == Z_OK;
        crc_ = from.crc_;
        out_ = from.out_;
        status_ = from.status_;
    }
    Stream& operator=(const Stream&) = delete;
    ~Stream() {
        if (ok_) {
            inflateEnd(&s_);
        }
    }

    // Feeds `input`; returns how many of its bytes were taken before the
    // stream ended or failed (all of them while it wants more). Output past
    // `limit` bytes fails it.
    size_t Feed(std::span<const unsigned char> input, uint64_t limit) {
        if (!ok_) {
            status_ = kFailed;
        }
        if (status_ != kMore || input.empty()) {
            return 0;
        }
        s_.next_in = const_cast<unsigned char*>(input.data());
        s_.avail_in = uInt(input.size());
        std::array<unsigned char, 64 * 1024> buffer;
        for (;;) {
            s_.next_out = buffer.data();
            s_.avail_out = uInt(buffer.size());
            const int r = inflate(&s_, Z_NO_FLUSH);
            const size_t produced = buffer.size() - s_.avail_out;
            crc_ = platform::Crc32(crc_, buffer.data(), produced);
            out_ += produced;
            if (out_ > limit) {
                status_ = kFailed;
                break;
            }
            if (r == Z_STREAM_END) {
                status_ = kEnded;
                break;
            }
            if (r != Z_OK && r != Z_BUF_ERROR) {
                status_ = kFailed;
                break;
            }
            if (s_.avail_in == 0 && s_.avail_out != 0) {
                break;  // wants more
            }
            if (r == Z_BUF_ERROR) {
                status_ = kFailed;  // no progress with input and room left
                break;
            }
        }
        return input.size() - s_.avail_in;
    }

    Status status() const { return status_; }
    bool Matches(const EntryCheck& check) const {
        return status_ == kEnded && out_ == check.size && crc_ == check.crc;
    }

private:
    z_stream s_{};
    bool ok_ = false;
    uint32_t crc_ = 0;
    uint64_t out_ = 0;
    Status status_ = kMore;
};

// How far a stream gets through `data` from `cursor` with a 0D put back
// before `at` (kNone: none): the position in `data` where it failed, or
// data.size() + 1 when it ended as `check` says, data.size() when it ended
// otherwise or wants more.
struct Reach {
    size_t at = 0;
    bool matches = false;
    bool usedAll = false;  // ended exactly at the data's end
};

Reach Run(const Stream& base, std::span<const unsigned char> data, size_t cursor, size_t at,
          const EntryCheck& check, uint64_t* work) {
    Stream s(base);
    const size_t split = at == kNone ? data.size() : at;
    const std::span<const unsigned char> head = data.subspan(cursor, split - cursor);
    size_t taken = s.Feed(head, check.size);
    *work += taken;
    size_t position = cursor + taken;
    if (s.status() == Stream::kMore && at != kNone) {
        s.Feed(std::span(&kCr, 1), check.size);
        if (s.status() == Stream::kMore) {
            const size_t more = s.Feed(data.subspan(split), check.size);
            *work += more;
            position = split + more;
        } else {
            position = split;
        }
    }
    Reach reach;
    reach.matches = s.Matches(check);
    reach.usedAll = s.status() == Stream::kEnded && position == data.size();
    reach.at = s.status() == Stream::kFailed ? position : data.size() + (reach.matches ? 1 : 0);
    return reach;
}

std::optional<std::vector<size_t>> PlaceInDeflated(std::span<const unsigned char> data,
                                                   size_t missing, const EntryCheck& check) {
    const uint64_t budget = kWorkPerByte * data.size() + kWorkSlack;
    uint64_t work = 0;
    Stream base;
    size_t cursor = 0;
    std::vector<size_t> placed;
    for (size_t left = missing; left > 0; --left) {
        const Reach without = Run(base, data, cursor, kNone, check, &work);
        // The missing 0D stands before the point where the stream fails
        // without it; where it does not fail, anywhere up to the end.
        const size_t to = std::min(without.at, data.size() - 1);
        size_t best = kNone;
        Reach bestReach = without;
        for (size_t c = cursor; c <= to && work <= budget; ++c) {
            if (data[c] != kLf) {
                continue;
            }
            const Reach reach = Run(base, data, cursor, c, check, &work);
            if (reach.at > bestReach.at) {
                best = c;
                bestReach = reach;
            }
        }
        if (best == kNone || work > budget) {
            return std::nullopt;
        }
        // The last one must end the stream as its writer's, at the data's end.
        if (left == 1 && !(bestReach.matches && bestReach.usedAll)) {
            return std::nullopt;
        }
        base.Feed(data.subspan(cursor, best - cursor), check.size);
        base.Feed(std::span(&kCr, 1), check.size);
        cursor = best;
        placed.push_back(best);
    }
    return placed;
}

// A stored entry: its bytes are the part's; one lost 0D is found by the CRC.
std::optional<std::vector<size_t>> PlaceInStored(std::span<const unsigned char> data,
                                                 size_t missing, const EntryCheck& check) {
    if (missing != 1 || data.size() + 1 != check.size) {
        return std::nullopt;
    }
    const uint64_t budget = kWorkPerByte * data.size() + kWorkSlack;
    uint64_t work = 0;
    uint32_t prefix = 0;
    size_t prefixEnd = 0;
    for (size_t c = 0; c < data.size() && work <= budget; ++c) {
        if (data[c] != kLf) {
            continue;
        }
        prefix = platform::Crc32(prefix, data.data() + prefixEnd, c - prefixEnd);
        prefixEnd = c;
        uint32_t crc = platform::Crc32(prefix, &kCr, 1);
        crc = platform::Crc32(crc, data.data() + c, data.size() - c);
        work += data.size() - c;
        if (crc == check.crc) {
            return std::vector<size_t>{c};
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<size_t>> PlaceCarriageReturns(std::span<const unsigned char> data,
                                                        size_t missing, const EntryCheck& check) {
    if (missing == 0) {
        return std::vector<size_t>{};
    }
    if (size_t(std::count(data.begin(), data.end(), kLf)) < missing) {
        return std::nullopt;
    }
    switch (check.method) {
        case 0:
            return PlaceInStored(data, missing, check);
        case 8:
            return PlaceInDeflated(data, missing, check);
        default:
            return std::nullopt;
    }
}

}  // namespace plexarc
