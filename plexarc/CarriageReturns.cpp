// CarriageReturns.cpp -- find where a transfer took out the CR of an entry's CR LF pairs
#include "CarriageReturns.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <unordered_map>

#include "MarkupFault.h"
#include "MarkupFragment.h"
#include "platform/Crc32.h"

namespace plexarc {
namespace {

constexpr unsigned char kCr = 0x0D;
constexpr unsigned char kLf = 0x0A;
constexpr size_t kNone = SIZE_MAX;

// The trials may inflate this many times the entry's data: each entry's own
// share, whatever the entries before it spent. A small entry, whose every
// trial may run to its end (in a stored block), may take more from a slack
// the package's entries share: a crafted one of many small entries cannot
// have each spend a slack of its own, and an entry whose search fails cannot
// leave the entries after it none.
constexpr uint64_t kWorkPerByte = 256;
constexpr uint64_t kWorkSlack = uint64_t(16) << 20;
constexpr uint64_t kPackageSlack = uint64_t(64) << 20;
// In an XML entry a 0D put back in the wrong place (or not put back) breaks
// the markup within a few hundred bytes of output: the one that went is
// sought among the 0A bytes of this much data before the place it breaks.
constexpr size_t kMarkupWindow = 4096;
// Output read a piece at a time when the markup is watched, so that the
// place it breaks is known to within the data of one piece.
constexpr size_t kWatchedPiece = 4096;

// What an entry of `size` bytes may spend: its share and what it may take of
// the slack left.
uint64_t EntryBudget(uint64_t size, uint64_t slackLeft, uint64_t slack) {
    return kWorkPerByte * size + std::min(slack, slackLeft);
}

// Takes from the slack what `spent` took beyond the entry's own share.
void TakeSlack(uint64_t size, uint64_t spent, uint64_t* slackLeft) {
    const uint64_t beyond = spent > kWorkPerByte * size ? spent - kWorkPerByte * size : 0;
    *slackLeft -= std::min(beyond, *slackLeft);
}

// A raw inflate that can be copied at any point: trials start from the state
// the bytes before them left, not from the entry's start.
class Stream {
public:
    enum Status { kMore, kEnded, kFailed };

    Stream() { ok_ = inflateInit2(&s_, -MAX_WBITS) == Z_OK; }
    Stream(const Stream& from) {
        ok_ = from.ok_ && inflateCopy(&s_, const_cast<z_stream*>(&from.s_)) == Z_OK;
        crc_ = from.crc_;
        out_ = from.out_;
        failedAt_ = from.failedAt_;
        markupBroke_ = from.markupBroke_;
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
    // `limit` bytes fails it, and so does output where `markup` breaks.
    size_t Feed(std::span<const unsigned char> input, uint64_t limit,
                MarkupFragment* markup = nullptr) {
        if (!ok_) {
            status_ = kFailed;
        }
        if (status_ != kMore || input.empty()) {
            return 0;
        }
        s_.next_in = const_cast<unsigned char*>(input.data());
        s_.avail_in = uInt(input.size());
        std::array<unsigned char, 64 * 1024> buffer;
        const size_t piece = markup != nullptr ? kWatchedPiece : buffer.size();
        for (;;) {
            s_.next_out = buffer.data();
            s_.avail_out = uInt(piece);
            const int r = inflate(&s_, Z_NO_FLUSH);
            const size_t produced = piece - s_.avail_out;
            crc_ = platform::Crc32(crc_, buffer.data(), produced);
            failedAt_ = out_;
            out_ += produced;
            if (out_ > limit) {
                status_ = kFailed;
                break;
            }
            if (markup != nullptr && !markup->Feed(std::span(buffer.data(), produced))) {
                status_ = kFailed;
                failedAt_ = markup->BrokeAt();
                markupBroke_ = true;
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
    uint64_t out() const { return out_; }
    // Once failed: about where in the output (the markup tells exactly).
    uint64_t failedAt() const { return failedAt_; }
    bool markupBroke() const { return markupBroke_; }
    bool Matches(const EntryCheck& check) const {
        return status_ == kEnded && out_ == check.size && crc_ == check.crc;
    }

private:
    z_stream s_{};
    bool ok_ = false;
    uint32_t crc_ = 0;
    uint64_t out_ = 0;
    uint64_t failedAt_ = 0;
    bool markupBroke_ = false;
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
    // With the markup watched: where in the output it failed or broke (the
    // output's length past it when it did not), which trials are judged by.
    uint64_t out = 0;
    bool markupBroke = false;  // it stopped where its markup broke, not the stream
};

// With `xml`, the output is watched from the cursor on (with no 0D put back)
// or from the 0D on, and a run stops where its markup breaks.
Reach Run(const Stream& base, std::span<const unsigned char> data, size_t cursor, size_t at,
          const EntryCheck& check, uint64_t* work, bool xml = false) {
    Stream s(base);
    MarkupFragment markup(base.out());
    MarkupFragment* watch = xml && at == kNone ? &markup : nullptr;
    const size_t split = at == kNone ? data.size() : at;
    const std::span<const unsigned char> head = data.subspan(cursor, split - cursor);
    size_t taken = s.Feed(head, check.size, watch);
    *work += taken;
    size_t position = cursor + taken;
    if (s.status() == Stream::kMore && at != kNone) {
        markup = MarkupFragment(s.out());
        watch = xml ? &markup : nullptr;
        s.Feed(std::span(&kCr, 1), check.size, watch);
        if (s.status() == Stream::kMore) {
            const size_t more = s.Feed(data.subspan(split), check.size, watch);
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
    reach.out = s.status() == Stream::kFailed ? s.failedAt() : s.out() + (reach.matches ? 1 : 0);
    reach.markupBroke = s.markupBroke();
    return reach;
}

// Whether an entry's data inflates to text that starts as XML: its 0D bytes
// can then be judged by its markup.
bool InflatesToXml(std::span<const unsigned char> data) {
    z_stream s{};
    if (inflateInit2(&s, -MAX_WBITS) != Z_OK) {
        return false;
    }
    std::array<unsigned char, 256> start{};
    s.next_in = const_cast<unsigned char*>(data.data());
    s.avail_in = uInt(std::min<size_t>(data.size(), 64 * 1024));
    s.next_out = start.data();
    s.avail_out = uInt(start.size());
    inflate(&s, Z_NO_FLUSH);
    const size_t n = start.size() - s.avail_out;
    inflateEnd(&s);
    return StartsAsXml(std::span(start.data(), n));
}

// The search for where the 0D bytes of a deflated entry went: one at a time,
// from the start, each before one of the 0A bytes up to where the stream
// (or its markup) shows the damage without it.
class DeflatedSearch {
public:
    DeflatedSearch(std::span<const unsigned char> data, const EntryCheck& check, uint64_t budget)
        : data_(data), check_(check), budget_(budget), xml_(InflatesToXml(data)) {}

    // Places `left` more from `cursor` on, `base` standing there; the
    // placement is in placed() when it is true.
    bool Place(const Stream& base, size_t cursor, size_t left) {
        return PlaceFrom(base, cursor, left, kBranchingLevels);
    }

    const std::vector<size_t>& placed() const { return placed_; }
    uint64_t work() const { return work_; }

private:
    static constexpr size_t kXmlBranches = 3;
    // Levels of one placement that may try more than one place: each holds a
    // stream of its own while the ones after it are tried.
    static constexpr size_t kBranchingLevels = 32;

    // Where 0D bytes stand close together, the trial that reads furthest is
    // not always the right one (the stream a few bytes off may read as markup
    // for a while): the next best are tried after it, and only the last 0D's,
    // which must give the writer's CRC and size, settles it. A level with one
    // place to try steps on without a frame of its own.
    bool PlaceFrom(const Stream& from, size_t cursor, size_t left, size_t branching) {
        Stream base(from);
        const size_t mark = placed_.size();
        for (;;) {
            const std::vector<Trial> trials = Trials(base, cursor);
            const size_t tried =
                std::min(trials.size(), xml_ && branching > 0 ? kXmlBranches : size_t(1));
            if (left == 1) {
                for (size_t k = 0; k < tried; ++k) {
                    if (trials[k].reach.matches && trials[k].reach.usedAll) {
                        placed_.push_back(trials[k].at);
                        return true;
                    }
                }
                break;
            }
            if (tried == 1) {
                base.Feed(data_.subspan(cursor, trials[0].at - cursor), check_.size);
                base.Feed(std::span(&kCr, 1), check_.size);
                placed_.push_back(trials[0].at);
                cursor = trials[0].at;
                --left;
                continue;
            }
            for (size_t k = 0; k < tried && work_ <= budget_; ++k) {
                Stream next(base);
                next.Feed(data_.subspan(cursor, trials[k].at - cursor), check_.size);
                next.Feed(std::span(&kCr, 1), check_.size);
                const size_t before = placed_.size();
                placed_.push_back(trials[k].at);
                if (PlaceFrom(next, trials[k].at, left - 1, branching - 1)) {
                    return true;
                }
                placed_.resize(before);
            }
            break;
        }
        placed_.resize(mark);
        return false;
    }

    struct Trial {
        size_t at;
        Reach reach;
    };

    // The 0A bytes before which a 0D gets further than none, best first. A 0D
    // put back too early garbles only the bytes up to the right place, and
    // the stream may find its way again there: such a trial gets as far as the
    // right one. The right one is the latest of those that get furthest, since
    // one put back too late garbles the stream from the right place on. In an
    // XML entry how far a trial gets is how far its markup reads, and where
    // the markup breaks, only the 0A bytes just before that place are tried
    // (where none gets further, the 0D bytes before went back in the wrong
    // places); where the stream fails first (stored data, whose text a lost
    // 0D leaves whole, fails at its block's end), or in any other entry,
    // every 0A up to there.
    std::vector<Trial> Trials(const Stream& base, size_t cursor) {
        // One 0D went before each 0A at most: none goes back before the last one's.
        const size_t first = placed_.empty() ? cursor : cursor + 1;
        const Reach without = Run(base, data_, cursor, kNone, check_, &work_, xml_);
        const size_t to = std::min(without.at, data_.size() - 1);
        const size_t from = without.markupBroke
                                ? std::max(first, to > kMarkupWindow ? to - kMarkupWindow : 0)
                                : first;
        return Among(base, cursor, from, to, without, xml_);
    }

    std::vector<Trial> Among(const Stream& base, size_t cursor, size_t from, size_t to,
                             const Reach& without, bool watched) {
        const auto reach = [watched](const Reach& r) { return watched ? r.out : uint64_t(r.at); };
        std::vector<Trial> found;
        for (size_t c = from; c <= to && work_ <= budget_; ++c) {
            if (data_[c] != kLf) {
                continue;
            }
            work_ += kTrialCost;
            const Reach r = Run(base, data_, cursor, c, check_, &work_, watched);
            if (reach(r) > reach(without)) {
                found.push_back({c, r});
            }
        }
        std::stable_sort(found.begin(), found.end(), [&](const Trial& a, const Trial& b) {
            return reach(a.reach) != reach(b.reach) ? reach(a.reach) > reach(b.reach) : a.at > b.at;
        });
        return found;
    }

    // Each trial costs at least this, whatever it inflates: a crafted entry
    // of many 0A bytes that each fail at once is bounded too.
    static constexpr uint64_t kTrialCost = 64;

    std::span<const unsigned char> data_;
    EntryCheck check_;
    uint64_t budget_;
    bool xml_;
    uint64_t work_ = 0;
    std::vector<size_t> placed_;
};

std::optional<std::vector<size_t>> PlaceInDeflated(std::span<const unsigned char> data,
                                                   size_t missing, const EntryCheck& check,
                                                   uint64_t* workLeft) {
    DeflatedSearch search(data, check, EntryBudget(data.size(), *workLeft, kWorkSlack));
    const bool placed = search.Place(Stream(), 0, missing);
    TakeSlack(data.size(), search.work(), workLeft);
    if (!placed) {
        return std::nullopt;
    }
    return search.placed();
}

// A stored entry: its bytes are the part's, and the CRC-32 is linear in
// them, so where k lost 0D bytes went is a sum of k terms, one per 0D, each
// depending only on its own place (and on how many came before it). With
// shift(v, L) the CRC register moved past L zero bytes, and R(p) the linear
// part of the CRC of the first p bytes, the 0D that is the j-th put back,
// before the 0A at p, adds
//     U_j(p) = shift(R(p), n-p-j+1) ^ shift(R(p), n-p-j) ^ shift(R1(0D), n-p-j)
// (n the restored length), and the placement is right when the terms of the
// chosen places, in order, add up to what the writer's CRC asks. One, two
// and three lost are solved outright (a table of the first terms, looked up
// for the rest); a placement is taken only when it is the only one.
class StoredSolver {
public:
    StoredSolver(std::span<const unsigned char> data, size_t missing, uint32_t crc)
        : data_(data), k_(missing), n_(data.size() + missing) {
        // R(p) at each 0A, and the CRC of as many zeros, in one pass.
        std::vector<unsigned char> zeros(64 * 1024, 0);
        uint32_t crcData = 0, crcZeros = 0;
        size_t done = 0;
        const auto advance = [&](size_t to) {
            crcData = platform::Crc32(crcData, data_.data() + done, to - done);
            for (size_t left = to - done; left > 0;) {
                const size_t step = std::min(left, zeros.size());
                crcZeros = platform::Crc32(crcZeros, zeros.data(), step);
                left -= step;
            }
            done = to;
        };
        for (size_t p = 0; p < data_.size(); ++p) {
            if (data_[p] == kLf) {
                advance(p);
                lineFeeds_.push_back(p);
                prefix_.push_back(crcData ^ crcZeros);
            }
        }
        advance(data_.size());
        uint32_t zerosOfN = crcZeros;
        for (size_t i = data_.size(); i < n_; ++i) {
            zerosOfN = platform::Crc32(zerosOfN, zeros.data(), 1);
        }
        const uint32_t cr = platform::Crc32(0, &kCr, 1) ^ platform::Crc32(0, zeros.data(), 1);
        cr_ = cr;
        // What the chosen terms must add up to.
        target_ = (crc ^ zerosOfN) ^ (crcData ^ crcZeros);
    }

    std::optional<std::vector<size_t>> Solve() {
        if (k_ == 0 || k_ > 3 || lineFeeds_.size() < k_) {
            return std::nullopt;
        }
        const size_t m = lineFeeds_.size();
        // The work grows as m^(k-1): refused beyond what a second or two
        // holds. (The writer's placement always adds up; with many places,
        // another one may too, and then none is taken.)
        if ((k_ == 3 && m > 2048) || (k_ == 2 && m > (size_t(1) << 20))) {
            return std::nullopt;
        }
        std::vector<std::vector<uint32_t>> terms(k_, std::vector<uint32_t>(m));
        for (size_t j = 1; j <= k_; ++j) {
            for (size_t c = 0; c < m; ++c) {
                terms[j - 1][c] = Term(j, c);
            }
        }
        std::unordered_multimap<uint32_t, size_t> first;
        first.reserve(m);
        for (size_t c = 0; c < m; ++c) {
            first.emplace(terms[0][c], c);
        }
        std::vector<std::vector<size_t>> found;
        // Looks up the first place, before `limit`, that completes `rest`.
        const auto complete = [&](uint32_t rest, size_t limit, std::vector<size_t> tail) {
            const auto [from, to] = first.equal_range(rest);
            for (auto it = from; it != to && found.size() < 2; ++it) {
                if (it->second < limit) {
                    tail.insert(tail.begin(), it->second);
                    found.push_back(tail);
                    tail.erase(tail.begin());
                }
            }
        };
        if (k_ == 1) {
            complete(target_, m, {});
        } else if (k_ == 2) {
            for (size_t b = 0; b < m && found.size() < 2; ++b) {
                complete(target_ ^ terms[1][b], b, {b});
            }
        } else {
            for (size_t c = 0; c < m && found.size() < 2; ++c) {
                for (size_t b = 0; b < c && found.size() < 2; ++b) {
                    complete(target_ ^ terms[1][b] ^ terms[2][c], b, {b, c});
                }
            }
        }
        if (found.size() != 1) {
            return std::nullopt;
        }
        std::vector<size_t> at;
        for (const size_t c : found[0]) {
            at.push_back(lineFeeds_[c]);
        }
        return at;
    }

private:
    static uint32_t Shift(uint32_t v, size_t zeros) {
        return uint32_t(crc32_combine(v, 0, z_off_t(zeros)));
    }

    uint32_t Term(size_t j, size_t c) const {
        const size_t p = lineFeeds_[c];
        const uint32_t r = prefix_[c];
        return Shift(r, n_ - p - j + 1) ^ Shift(r, n_ - p - j) ^ Shift(cr_, n_ - p - j);
    }

    std::span<const unsigned char> data_;
    size_t k_;
    size_t n_;
    std::vector<size_t> lineFeeds_;
    std::vector<uint32_t> prefix_;
    uint32_t cr_ = 0;
    uint32_t target_ = 0;
};

std::optional<std::vector<size_t>> PlaceInStored(std::span<const unsigned char> data,
                                                 size_t missing, const EntryCheck& check,
                                                 uint64_t* workLeft) {
    if (data.size() + missing != check.size) {
        return std::nullopt;
    }
    // The solve reads the data once and looks up m^(k-1) sums, m the 0A bytes.
    const uint64_t m = uint64_t(std::count(data.begin(), data.end(), kLf));
    uint64_t cost = data.size();
    for (size_t i = 1; i < missing && i < 3; ++i) {
        cost += m * m;
    }
    if (cost > EntryBudget(data.size(), *workLeft, *workLeft)) {
        return std::nullopt;
    }
    TakeSlack(data.size(), cost, workLeft);
    return StoredSolver(data, missing, check.crc).Solve();
}

}  // namespace

uint64_t CarriageReturnSlack() {
    return kPackageSlack;
}

std::optional<std::vector<size_t>> PlaceCarriageReturns(std::span<const unsigned char> data,
                                                        size_t missing, const EntryCheck& check,
                                                        uint64_t* workLeft) {
    if (missing == 0) {
        return std::vector<size_t>{};
    }
    uint64_t unshared = UINT64_MAX;
    if (workLeft == nullptr) {
        workLeft = &unshared;
    }
    if (size_t(std::count(data.begin(), data.end(), kLf)) < missing) {
        return std::nullopt;
    }
    switch (check.method) {
        case 0:
            return PlaceInStored(data, missing, check, workLeft);
        case 8:
            return PlaceInDeflated(data, missing, check, workLeft);
        default:
            return std::nullopt;
    }
}

}  // namespace plexarc
