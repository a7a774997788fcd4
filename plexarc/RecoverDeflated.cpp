// RecoverDeflated.cpp -- locate the damage in a deflate stream, try it as one changed byte, else
// decode on past it
//
// The steps, each run only when the one before it did not settle the entry:
//  1. Decode the whole stream, keeping a checkpoint every few symbols.
//  2. Where the data holds a run of zeros no writer makes, the damage is that
//     run. Else try each byte just before the place the damage shows with
//     each other value: where the decoder failed or, earlier, where an XML
//     part's markup breaks (a changed byte mostly lets the decoder run on to
//     the stream's end). A trial that decodes to the writer's size and
//     CRC-32 is the repair, proven. Most trials are dropped within a few
//     symbols: one that falls back in step with the damaged decode has its
//     future known (the failure it ran into, or, on a stream that ended, the
//     bytes and CRC the rest makes, through every copy of what it changed).
//  3. Keep only what was decoded from bits before the damage (where the damage
//     was not a run of zeros, what was decoded just before it counts as
//     unknown for what follows).
//  4. Past the damage, in the stream's last block with data, start a decoder
//     at each bit that may begin a symbol, on the block's codes. The paths they take
//     merge; the earliest bit all of them pass through is a symbol boundary
//     of the writer's stream. In an earlier block, start at a block header
//     instead, one that every other header found near it agrees with. From
//     there decode to the end: its length places the tail, since the entry's
//     size is known, and with the tail placed its back-references reach the
//     known bytes before the gap. Bytes copied from the gap stay unknown and
//     are zeroed.
#include "RecoverDeflated.h"

#include <zlib.h>

#include <algorithm>
#include <map>

#include "CrcBurst.h"
#include "CrcReach.h"
#include "MarkingInflater.h"
#include "MarkupFault.h"

namespace plexarc {
namespace {

constexpr uint64_t kCheckpointSymbols = 64;
constexpr uint64_t kOverrunBytes = 4096;
constexpr uint64_t kMaxDistance = 32768;
// The most bits one symbol takes (literal/length code, its extra bits, a
// distance code and its extra bits): one decoder started at each bit of a
// span this long after the damage starts on a true symbol boundary.
constexpr uint64_t kSymbolSpan = 15 + 5 + 15 + 13;
constexpr uint64_t kConvergeSymbols = 1024;
// How far past the trials' window a trial may run before it falls back onto
// the damaged decode's path (a decoder falls back into step within a few
// hundred bits).
constexpr uint64_t kRejoinBits = 2048;
constexpr uint64_t kRejoinSymbols = 4096;
// The copies of a part's output are followed (eight bytes and a product mod
// the CRC's polynomial per byte) up to this size; past it, each trial that
// falls back in step is decoded to the end.
constexpr uint64_t kMaxReachBytes = uint64_t(16) << 20;
// A stream that shows its damage nowhere: places where a change of up to two
// bytes explains its CRC are tried (about one place in 65,536 does by
// chance), each with the few bytes of data around the symbols that wrote them.
constexpr unsigned kShortChangeBytes = 2;
constexpr size_t kShortChangePlaces = 64;
constexpr uint64_t kShortChangeWindow = 4;
constexpr uint64_t kZeroRunBytes = 64;
// Where decoding failed and nothing shows the damage's extent: how far before
// the failure it may have sent the decoder astray, and how far past it the
// damaged bytes may run on.
constexpr uint64_t kFailureMarginBytes = 256;
// Block headers past the damage whose tails are decoded to the end: each
// costs a pass over the rest of the entry.
constexpr int kHeaderTails = 8;
constexpr uint64_t kHeaderSearchCost = 16;

struct Checkpoint {
    InflateState state;
    size_t outSize;
    uint32_t crc;  // of the output before outSize
};

struct FullDecode {
    InflateStop stop;
    uint64_t failBit;
    bool failedInHeader;
    InflateState atFailure;  // the state the decoder stopped in
    std::vector<Checkpoint> checkpoints;
    MarkedOutput out;
};

uint32_t Crc(const unsigned char* data, size_t length, uint32_t crc = 0) {
    return uint32_t(crc32_z(crc, data, length));
}

FullDecode DecodeWithCheckpoints(std::span<const unsigned char> data, uint64_t declared) {
    FullDecode d{InflateStop::kEnded, 0, false, {}, {}, {}};
    InflateState state;
    uint32_t crc = 0;
    // A changed byte may make the stream decode to more than its writer's
    // size: a little more is decoded, so that its end is seen.
    InflateLimits limits{.maxOutput = declared + declared / 8 + kOverrunBytes,
                         .maxSymbols = kCheckpointSymbols};
    for (;;) {
        const size_t before = d.checkpoints.empty() ? 0 : d.checkpoints.back().outSize;
        crc = Crc(d.out.bytes.data() + before, d.out.size() - before, crc);
        d.checkpoints.push_back({state, d.out.size(), crc});
        d.stop = Inflate(data, state, d.out, limits);
        if (d.stop != InflateStop::kSymbols) {
            break;
        }
    }
    d.failBit = state.bit;
    d.failedInHeader = state.phase == InflateState::kHeader;
    d.atFailure = state;
    return d;
}

bool Proven(const MarkedOutput& out, uint64_t declared, uint32_t crc, const Checkpoint& from) {
    return out.size() == declared &&
           Crc(out.bytes.data() + from.outSize, out.size() - from.outSize, from.crc) == crc;
}

// The writer's path past a failure, as the resynchronised decoders found it:
// the bit it starts at and the bytes it decodes to the stream's end.
struct TailPath {
    uint64_t start = 0;
    uint64_t length = 0;
};

// Decodes a trial symbol by symbol until it stands on one of `steps` past
// `pastBit` (from there on the two decode the same symbols), passes the last
// of them, or stops: the step it stands on, if any.
const Checkpoint* StepUntilJoined(std::span<const unsigned char> data, InflateState& state,
                                  MarkedOutput& out, const std::vector<Checkpoint>& steps,
                                  uint64_t pastBit, uint64_t declared, InflateStop* stop) {
    auto next =
        std::lower_bound(steps.begin(), steps.end(), pastBit,
                         [](const Checkpoint& c, uint64_t bit) { return c.state.bit < bit; });
    *stop = InflateStop::kSymbols;
    while (next != steps.end()) {
        *stop = Inflate(data, state, out, {.maxOutput = declared + 1, .maxSymbols = 1});
        if (*stop != InflateStop::kSymbols) {
            return nullptr;
        }
        while (next != steps.end() && next->state.bit < state.bit) {
            ++next;
        }
        if (next != steps.end() && next->state.bit == state.bit && state.bit >= pastBit &&
            state.phase == InflateState::kHuffman) {
            return &*next;
        }
    }
    return nullptr;
}

// The damaged decode's boundaries up to where it failed, and how it failed.
struct FailingPath {
    std::vector<Checkpoint> steps;
    bool anySize = false;  // whatever a trial on them has written, it fails there
    InflateState atFailure;
    uint64_t written = 0;  // the bytes it had written there
    // Per number of bytes more that a trial on the path has written: whether
    // the rest of the data then decodes to the end, to the entry's size. The
    // path past the failure hangs only on that number, not on what the bytes are.
    std::map<int64_t, bool> endsWhole;

    bool EndsWhole(std::span<const unsigned char> data, int64_t more, uint64_t declared,
                   uint64_t* used) {
        const auto known = endsWhole.find(more);
        if (known != endsWhole.end()) {
            return known->second;
        }
        InflateState state = atFailure;
        MarkedOutput rest;
        rest.AppendUnknown(size_t(int64_t(written) + more));
        const bool whole =
            Inflate(data, state, rest, {.maxOutput = declared + 1}) == InflateStop::kEnded &&
            rest.size() == declared;
        *used += state.bit - atFailure.bit + rest.size();
        endsWhole.emplace(more, whole);
        return whole;
    }
};

// One trial of a changed byte, decoded from `from` on. With the writer's path
// past the failure known, the trial's bytes are decoded to the end (and their
// CRC taken) only when it reaches that path's start with the size that makes
// the entry's whole: a wrong trial costs the few bits up to there.
//
// A trial that falls back in step with the damaged decode before that one
// failed fails where it did: it is dropped there, at the cost of the few
// symbols it took to fall back. (Unless that decode failed on a match reaching
// before the output's start, and the trial has written more bytes than it.)
bool Trial(std::span<const unsigned char> data, const Checkpoint& from, const TailPath* tail,
           FailingPath* failing, uint64_t pastBit, uint64_t declared, uint32_t crc,
           MarkedOutput& out, uint64_t* used) {
    InflateState state = from.state;
    out.Truncate(from.outSize);
    // The rest of the data's path, when one is decoded for this trial, counts too.
    uint64_t rest = 0;
    const auto cost = [&] {
        return state.bit - from.state.bit + (out.size() - from.outSize) + rest;
    };
    if (failing != nullptr) {
        InflateStop stop = InflateStop::kSymbols;
        const Checkpoint* joined =
            StepUntilJoined(data, state, out, failing->steps, pastBit, declared, &stop);
        const bool dropped =
            joined != nullptr &&
            (failing->anySize || out.size() <= joined->outSize ||
             !failing->EndsWhole(data, int64_t(out.size() - joined->outSize), declared, &rest));
        *used = cost();
        if (dropped) {
            return false;
        }
    }
    if (tail != nullptr) {
        const InflateStop stop =
            Inflate(data, state, out, {.maxOutput = declared + 1, .stopBit = tail->start});
        *used = cost();
        if (stop == InflateStop::kEnded) {
            return Proven(out, declared, crc, from);
        }
        if (stop != InflateStop::kStopBit || state.bit != tail->start ||
            state.phase != InflateState::kHuffman || out.size() + tail->length != declared) {
            return false;
        }
    }
    const InflateStop stop = Inflate(data, state, out, {.maxOutput = declared + 1});
    *used = cost();
    return stop == InflateStop::kEnded && Proven(out, declared, crc, from);
}

// A stream that decoded to its end, as long as its writer's, with the wrong
// bytes: those bytes, how a change to them moves the CRC-32 through every
// copy of them, and the move a right trial makes.
struct DamagedOutput {
    std::vector<unsigned char> bytes;
    std::optional<CrcReach> reach;
    uint32_t syndrome = 0;
};

std::optional<DamagedOutput> FollowCopies(std::span<const unsigned char> data,
                                          const MarkedOutput& decoded, uint32_t crc) {
    if (decoded.size() > kMaxReachBytes) {
        return std::nullopt;
    }
    // Only the copies' distances matter, not what they copy.
    std::vector<uint32_t> distances;
    InflateState state;
    MarkedOutput out;
    if (Inflate(data, state, out, {.maxOutput = decoded.size() + 1, .distances = &distances}) !=
            InflateStop::kEnded ||
        out.size() != decoded.size()) {
        return std::nullopt;
    }
    DamagedOutput d{decoded.bytes, {}, Crc(decoded.bytes.data(), decoded.size()) ^ crc};
    d.reach.emplace(distances, 0);
    return d;
}

// A stream that decoded to its end with the wrong bytes found the writer's
// path again a few hundred bits past its damage. Its own boundaries past the
// trials' window are where a right trial falls back onto it, having written
// `shift` bytes more than it (the entry's size less the decoded one).
struct OwnPath {
    std::vector<Checkpoint> steps;  // one at each symbol boundary
    int64_t shift = 0;
    const DamagedOutput* whole = nullptr;  // with no shift, where its copies are followed
};

// The damaged decode's boundaries from `from` to `endBit` (or the stream's
// end), each a checkpoint a trial can start at.
OwnPath DecodeOwnPath(std::span<const unsigned char> data, const Checkpoint& from, uint64_t endBit,
                      const MarkedOutput& decoded, uint64_t declared,
                      const DamagedOutput* whole = nullptr) {
    OwnPath path{{}, int64_t(declared) - int64_t(decoded.size()), whole};
    InflateState state = from.state;
    MarkedOutput out;
    Checkpoint last = from;
    while (path.steps.size() < kRejoinSymbols && state.bit < endBit &&
           Inflate(data, state, out,
                   {.maxOutput = declared + 1, .maxSymbols = 1, .unknownHistory = true}) ==
               InflateStop::kSymbols) {
        const size_t written = from.outSize + out.size();
        last = {state, written,
                Crc(decoded.bytes.data() + last.outSize, written - last.outSize, last.crc)};
        path.steps.push_back(last);
    }
    return path;
}

// One trial on such a stream, decoded symbol by symbol until it stands on one
// of the damaged decode's boundaries past the changed byte (from there on the
// two decode the same symbols): only a trial that stands there with the bytes
// the entry's size asks for goes on, and with no shift only one whose bytes
// move the CRC-32 as the writer's asks; that one is decoded to the end.
bool TrialRejoining(std::span<const unsigned char> data, const Checkpoint& from, uint64_t pastBit,
                    const OwnPath& path, uint64_t declared, uint32_t crc, MarkedOutput& out,
                    uint64_t* used) {
    InflateState state = from.state;
    out.Truncate(from.outSize);
    InflateStop stop = InflateStop::kSymbols;
    const Checkpoint* joined =
        StepUntilJoined(data, state, out, path.steps, pastBit, declared, &stop);
    const auto cost = [&] { return state.bit - from.state.bit + (out.size() - from.outSize); };
    *used = cost();
    if (stop == InflateStop::kEnded) {
        return Proven(out, declared, crc, from);
    }
    if (joined == nullptr || int64_t(out.size()) - int64_t(joined->outSize) != path.shift) {
        return false;
    }
    if (path.whole != nullptr) {  // a whole output is followed only with no shift
        *used += out.size() - from.outSize;
        if (path.whole->reach->Change(std::span(out.bytes),
                                      std::span(path.whole->bytes).first(out.size()),
                                      size_t(from.outSize)) != path.whole->syndrome) {
            return false;
        }
    }
    stop = Inflate(data, state, out, {.maxOutput = declared + 1});
    *used = cost();
    return stop == InflateStop::kEnded && Proven(out, declared, crc, from);
}

// What a trial must reach to be decoded to the end: the writer's path past a
// failure, or the damaged decode's own path; with neither, every trial is
// decoded to the end.
struct TrialTarget {
    const TailPath* tail = nullptr;
    const OwnPath* own = nullptr;
    FailingPath* failing = nullptr;
};

// Where a trial of a byte starting at `bit` starts: the damaged decode's last
// boundary at or before it, from its own path where that covers it.
const Checkpoint& StartFor(const Checkpoint& coarse, const std::vector<Checkpoint>* steps,
                           uint64_t bit) {
    if (steps == nullptr || steps->empty() || steps->front().state.bit > bit) {
        return coarse;
    }
    const auto after =
        std::upper_bound(steps->begin(), steps->end(), bit,
                         [](uint64_t b, const Checkpoint& c) { return b < c.state.bit; });
    return *std::prev(after);
}

// Step 2: every value of every byte in the window before `suspectBit` (where
// the decoder failed, or the text shows the damage first), within a budget of
// decoded bits; the bytes proven, if a trial gives them.
//
// `data` is the entry's data, changed one byte at a time: every byte is put
// back before this returns without a repair.
bool FindChangedByte(std::vector<unsigned char>& data, FullDecode& d, uint64_t suspectBit,
                     uint64_t declared, uint32_t crc, const RecoveryLimits& limits,
                     TrialTarget target, uint64_t* budget, std::vector<unsigned char>* fixed) {
    // The changed byte lies before the failure, or inside the symbol that
    // failed; inside a block header that failed, anywhere in the header.
    const uint64_t failByte = suspectBit / 8;
    const uint64_t reach =
        d.failedInHeader && suspectBit == d.failBit ? limits.trialWindow : kSymbolSpan / 8 + 1;
    const uint64_t lastByte = std::min<uint64_t>(failByte + reach, data.size() - 1);
    const uint64_t firstByte = failByte > limits.trialWindow ? failByte - limits.trialWindow : 0;
    size_t cp = d.checkpoints.size() - 1;
    for (uint64_t p = lastByte + 1; p-- > firstByte;) {
        while (cp > 0 && d.checkpoints[cp].state.bit > p * 8) {
            --cp;
        }
        const Checkpoint& from = StartFor(d.checkpoints[cp],
                                          target.own != nullptr       ? &target.own->steps
                                          : target.failing != nullptr ? &target.failing->steps
                                                                      : nullptr,
                                          p * 8);
        const unsigned char original = data[size_t(p)];
        for (int v = 0; v < 256; ++v) {
            if (v == original) {
                continue;
            }
            data[size_t(p)] = uint8_t(v);
            uint64_t used = 0;
            const bool proven = target.own != nullptr
                                    ? TrialRejoining(data, from, (p + 1) * 8, *target.own, declared,
                                                     crc, d.out, &used)
                                    : Trial(data, from, target.tail, target.failing, (p + 1) * 8,
                                            declared, crc, d.out, &used);
            if (proven) {
                *fixed = std::move(d.out.bytes);
                return true;
            }
            if (used >= *budget) {
                *budget = 0;
                data[size_t(p)] = original;
                return false;
            }
            *budget -= used;
        }
        data[size_t(p)] = original;
    }
    return false;
}

// Step 3: the output of every symbol that ends before `damageBit`, and the
// state after the last of them.
MarkedOutput DecodePrefix(std::span<const unsigned char> data, uint64_t damageBit,
                          uint64_t declared, InflateState* state) {
    MarkedOutput out;
    Inflate(data, *state, out, {.maxOutput = declared, .stopBit = damageBit});
    return out;
}

// Bytes decoded from the last kFailureMarginBytes of data before `shownAt`
// (where the damage showed: decoding failed, or the markup broke) may be the
// damage's, written by a decoder gone astray; so may those from a little
// before `fault`, the first byte an XML part's markup does not allow. They are
// kept before the gap as decoded, but marked unknown, so that nothing past
// the gap copies them as known.
void DistrustBeforeFailure(std::span<const unsigned char> data, uint64_t shownAt,
                           std::optional<uint64_t> fault, uint64_t declared, MarkedOutput* out) {
    const uint64_t margin = kFailureMarginBytes * 8;
    InflateState state;
    size_t trusted =
        shownAt > margin ? DecodePrefix(data, shownAt - margin, declared, &state).size() : 0;
    if (fault && *fault <= out->size()) {
        trusted = std::min(trusted, size_t(*fault - std::min(*fault, 4 * kFailureMarginBytes)));
    }
    for (size_t i = trusted; i < out->size(); ++i) {
        out->origin[i] = uint32_t(i);
    }
}

// Step 4: the earliest bit that every decoder started past the damage passes
// through (one of them started on the writer's symbol boundary, and a path
// that fails is not the writer's).
std::optional<uint64_t> FindResyncBit(std::span<const unsigned char> data, uint64_t damageEnd,
                                      const InflateState& block) {
    std::vector<uint64_t> starts;
    MarkedOutput scratch;
    size_t paths = 0;
    for (uint64_t k = 0; k < kSymbolSpan && damageEnd + k < data.size() * 8; ++k) {
        std::vector<uint64_t> path;
        InflateState state = StateInBlock(damageEnd + k, block.codes, block.last);
        scratch.Truncate(0);
        const InflateStop stop = Inflate(data, state, scratch,
                                         {.maxOutput = 1 << 20,
                                          .maxSymbols = kConvergeSymbols,
                                          .unknownHistory = true,
                                          .symbolStarts = &path});
        if (stop == InflateStop::kBadData || path.empty()) {
            continue;  // a path that fails is not the writer's
        }
        ++paths;
        starts.insert(starts.end(), path.begin(), path.end());
    }
    if (paths == 0) {
        return std::nullopt;
    }
    std::sort(starts.begin(), starts.end());
    uint64_t best = 0;
    size_t bestCount = 0;
    for (size_t i = 0; i < starts.size();) {
        size_t j = i;
        while (j < starts.size() && starts[j] == starts[i]) {
            ++j;
        }
        if (j - i > bestCount) {
            bestCount = j - i;
            best = starts[i];
        }
        i = j;
    }
    // Paths that have not met the others by the end of the window leave the
    // writer's path in doubt: a tail placed from the wrong one would put its
    // bytes a few places off.
    if (bestCount != paths) {
        return std::nullopt;
    }
    return best;
}

// What a tail past the damage must read as, from the bytes before it: in a
// part whose text is XML, every byte the tail proves is text. A false block
// header (or a path on the wrong block's codes) may yet decode to the
// stream's end with a size that fits, its first block made of bytes of every
// kind.
struct TailText {
    bool xml = false;   // no control character XML forbids
    bool utf8 = false;  // and UTF-8 whole within each run of proven bytes

    static TailText Of(const MarkedOutput& head) {
        const bool xml = StartsAsXml(head.bytes);
        return {xml, xml && DeclaresUtf8(head.bytes)};
    }
};

bool IsForbiddenInXml(unsigned char c) {
    return c < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

// The proven bytes of one run [at, end) of them as UTF-8: a sequence whose
// lead is unknown (before `at`) or cut by the run's end is not held against it.
bool RunIsUtf8(const std::vector<unsigned char>& b, size_t at, size_t end) {
    while (at < end && (b[at] & 0xC0) == 0x80) {
        ++at;
    }
    while (at < end) {
        const unsigned char c = b[at];
        const size_t length = c < 0x80   ? 1
                              : c < 0xC2 ? 0
                              : c < 0xE0 ? 2
                              : c < 0xF0 ? 3
                              : c < 0xF5 ? 4
                                         : 0;
        if (length == 0) {
            return false;
        }
        for (size_t k = 1; k < length && at + k < end; ++k) {
            if ((b[at + k] & 0xC0) != 0x80) {
                return false;
            }
        }
        at += length;
    }
    return true;
}

bool ReadsAsText(const MarkedOutput& tail, const TailText& rule) {
    if (!rule.xml) {
        return true;
    }
    for (size_t i = 0; i < tail.size();) {
        if (!tail.Known(i)) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < tail.size() && tail.Known(end)) {
            if (IsForbiddenInXml(tail.bytes[end])) {
                return false;
            }
            ++end;
        }
        if (rule.utf8 && !RunIsUtf8(tail.bytes, i, end)) {
            return false;
        }
        i = end;
    }
    return true;
}

// A start past the damage whose path decodes to the stream's end: the state
// a decoder takes there, the block boundaries it passes (its own start
// first), and how many bytes it decodes.
struct TailStart {
    InflateState state;
    std::vector<uint64_t> boundaries;
    size_t length = 0;
    size_t firstBlock = 0;  // the bytes its first block decodes

    // Where its first block ends; the end of `data` when it has one block.
    uint64_t FirstBlockEnd(std::span<const unsigned char> data) const {
        return boundaries.size() > 1 ? boundaries[1] : data.size() * 8;
    }
};

// The path from `from`, when it decodes to the stream's end right at the end
// of the data, in no more than `room` bytes that read as `text` asks.
std::optional<TailStart> PathToEnd(std::span<const unsigned char> data, const InflateState& from,
                                   uint64_t room, const TailText& text, uint64_t* cost) {
    TailStart t{from, {from.bit}, 0};
    MarkedOutput measured;
    InflateState state = from;
    for (;;) {
        const InflateStop stop =
            Inflate(data, state, measured,
                    {.maxOutput = room + 1, .unknownHistory = true, .stopAtBlockEnd = true});
        if (stop == InflateStop::kBlockEnd) {
            t.firstBlock = t.boundaries.size() == 1 ? measured.size() : t.firstBlock;
            t.boundaries.push_back(state.bit);
            continue;
        }
        *cost += state.bit - from.bit + measured.size();
        if (stop != InflateStop::kEnded || measured.size() > room ||
            (state.bit + 7) / 8 != data.size() || !ReadsAsText(measured, text)) {
            return std::nullopt;
        }
        t.length = measured.size();
        t.firstBlock = t.boundaries.size() == 1 ? t.length : t.firstBlock;
        return t;
    }
}

// Decodes `start`'s path after `out` (the bytes before the damage) and a gap
// that makes the whole `declared` long.
bool DecodeTail(std::span<const unsigned char> data, const TailStart& start, uint64_t declared,
                MarkedOutput* out) {
    const size_t before = out->size();
    if (start.length > declared - before) {
        return false;
    }
    out->AppendUnknown(size_t(declared - before - start.length));
    InflateState state = start.state;
    return Inflate(data, state, *out, {.maxOutput = declared + 1}) == InflateStop::kEnded &&
           out->size() == declared;
}

// A dynamic block header at `bit` whose block then decodes for a while (or
// to its end) without a fault. `cost` grows by the bits decoded.
bool IsBlockStart(std::span<const unsigned char> data, uint64_t bit, InflateState* found,
                  uint64_t* cost) {
    const uint64_t byte = bit / 8;
    const unsigned first =
        data[size_t(byte)] | (byte + 1 < data.size() ? data[size_t(byte + 1)] << 8 : 0);
    const unsigned head = first >> (bit % 8);
    // BTYPE 10, then HLIT at most 29 (the cheap filter before a full read).
    if (((head >> 1) & 3) != 2 || ((head >> 3) & 31) > 29) {
        return false;
    }
    InflateState state;
    state.bit = bit;
    MarkedOutput scratch;
    const InflateStop stop = Inflate(
        data, state, scratch, {.maxOutput = 1 << 16, .maxSymbols = 256, .unknownHistory = true});
    *cost += kSymbolSpan + state.bit - bit + scratch.size();  // a header read costs too
    if (stop == InflateStop::kBadData || stop == InflateStop::kInputEnd) {
        return false;
    }
    *found = InflateState{};
    found->bit = bit;
    return true;
}

// Where a resynchronised decoder past `failBit` finds the writer's path, and
// how many bytes that path decodes to the end; nullopt when none is found.
std::optional<TailPath> TailAfter(std::span<const unsigned char> data, const InflateState& block,
                                  uint64_t failBit, uint64_t declared) {
    if (block.phase != InflateState::kHuffman) {
        return std::nullopt;
    }
    const std::optional<uint64_t> resync = FindResyncBit(data, failBit, block);
    if (!resync) {
        return std::nullopt;
    }
    uint64_t cost = 0;
    const std::optional<TailStart> path =
        PathToEnd(data, StateInBlock(*resync, block.codes, block.last), declared, {}, &cost);
    if (!path) {
        return std::nullopt;
    }
    return TailPath{*resync, path->length};
}

void KeepPastGap(MarkedOutput&& out, RecoveredEntry* r) {
    for (size_t i = size_t(r->before); i < out.size(); ++i) {
        if (out.Known(i)) {
            ++r->after;
        } else {
            out.bytes[i] = 0;
        }
    }
    r->bytes = std::move(out.bytes);
    r->outcome = RecoveredEntry::kPastGap;
}

// The earliest boundary every path passes: past it they decode the same
// symbols. The start of one that decodes wrongly for a while (on the codes of
// a block the damage took, or from a false header in the data of such a
// block) rejoins the writer's path only at a block's end.
std::optional<uint64_t> CommonBoundary(const std::vector<TailStart>& found) {
    for (const uint64_t b : found.front().boundaries) {
        if (std::all_of(found.begin() + 1, found.end(), [b](const TailStart& t) {
                return std::binary_search(t.boundaries.begin(), t.boundaries.end(), b);
            })) {
            return b;
        }
    }
    return std::nullopt;
}

// Past the damage. In the stream's last block, a path inside it on its
// codes: no block follows whose data it could be reading. In any other, the
// damage may have taken the block's end and the next one's header, and a
// path on the block's codes then reads the next block's data on the wrong
// codes; where two blocks' codes are alike (a sheet's rows, block after
// block) it decodes almost right, a wrong digit here and there, and ends
// where the writer's block does. So there the tail starts at a block header,
// the first from the damage's end whose path decodes to the stream's end;
// bits in a damaged block's data may read as a header too, and such a false
// block rejoins the writer's path only at the end of one of the writer's
// blocks: each header found up to the end of the first one's first block
// (the writer's next header lies there if that one is false) is followed
// too, and the tail is taken from the earliest boundary all their paths pass.
bool DecodePastDamage(std::span<const unsigned char> data, uint64_t damageEnd,
                      const InflateState& atDamage, uint64_t declared, MarkedOutput* out) {
    const size_t before = out->size();
    const uint64_t room = declared - before;
    const TailText text = TailText::Of(*out);
    // Data made of near-headers cannot make the search cost more than a
    // fixed multiple of the entry's size.
    const uint64_t budget = kHeaderSearchCost * (data.size() * 8 + declared) + (1u << 20);
    uint64_t cost = 0;
    std::vector<TailStart> found;
    // The path inside the damaged block, taken where nothing but empty blocks
    // follow its end (a writer that flushes ends its stream so): then the
    // block it reads is the last with data either way.
    std::optional<TailStart> inBlock;
    if (atDamage.phase == InflateState::kHuffman) {
        if (const std::optional<uint64_t> resync = FindResyncBit(data, damageEnd, atDamage)) {
            inBlock = PathToEnd(data, StateInBlock(*resync, atDamage.codes, atDamage.last), room,
                                text, &cost);
        }
    }
    if (inBlock && (atDamage.last || inBlock->firstBlock == inBlock->length)) {
        found.push_back(std::move(*inBlock));
    }
    if (!atDamage.last) {
        uint64_t limit = found.empty() ? data.size() * 8 : found[0].FirstBlockEnd(data);
        int headers = 0;
        for (uint64_t bit = damageEnd;
             bit <= limit && bit + 17 < data.size() * 8 && headers < kHeaderTails && cost < budget;
             ++bit) {
            InflateState header;
            if (!IsBlockStart(data, bit, &header, &cost)) {
                continue;
            }
            ++headers;
            if (std::optional<TailStart> t = PathToEnd(data, header, room, text, &cost)) {
                limit = std::min(limit, t->FirstBlockEnd(data));
                found.push_back(std::move(*t));
            }
        }
    }
    const std::optional<uint64_t> common = found.empty() ? std::nullopt : CommonBoundary(found);
    if (!common) {
        return false;
    }
    const auto own = std::find_if(found.begin(), found.end(),
                                  [&](const TailStart& t) { return t.state.bit == *common; });
    std::optional<TailStart> start;
    if (own != found.end()) {
        start = *own;
    } else {
        InflateState header;
        header.bit = *common;
        start = PathToEnd(data, header, room, text, &cost);
    }
    if (start && DecodeTail(data, *start, declared, out)) {
        return true;
    }
    out->Truncate(before);
    return false;
}

// Where the damaged decode's symbol that wrote output byte `at` ends, and
// whether it was a byte of stored data (then the byte before that bit).
struct Writer {
    uint64_t endBit;
    bool stored;
};

Writer WriterOf(std::span<const unsigned char> data, const FullDecode& d, uint64_t at) {
    const auto after =
        std::upper_bound(d.checkpoints.begin(), d.checkpoints.end(), at,
                         [](uint64_t offset, const Checkpoint& c) { return offset < c.outSize; });
    if (at >= d.out.size()) {
        return {d.failBit, false};
    }
    const Checkpoint& from = *std::prev(after);
    InflateState state = from.state;
    MarkedOutput out;
    bool stored = false;
    while (from.outSize + out.size() <= at) {
        stored = state.phase == InflateState::kStored;
        // Stored data is copied only up to the byte asked for.
        const InflateStop stop =
            Inflate(data, state, out,
                    {.maxOutput = at + 1 - from.outSize, .maxSymbols = 1, .unknownHistory = true});
        if (stop != InflateStop::kSymbols && stop != InflateStop::kOutputFull &&
            !(stop == InflateStop::kEnded && state.phase == InflateState::kHeader)) {
            break;
        }
    }
    return {state.bit, stored && from.outSize + out.size() > at};
}

uint64_t SymbolEnd(std::span<const unsigned char> data, const FullDecode& d, uint64_t at) {
    return WriterOf(data, d, at).endBit;
}

// Where the trials look first: where the decoder failed or, when a part's
// text shows the damage before that (`fault`, the first byte of the damaged
// decode its markup does not allow), the end of the symbol that wrote it.
uint64_t SuspectBit(std::span<const unsigned char> data, const FullDecode& d,
                    std::optional<uint64_t> fault) {
    return fault ? std::min(d.failBit, SymbolEnd(data, d, *fault)) : d.failBit;
}

// Whether the damaged decode failed on a match reaching before the output's
// start (the one failure that hangs on how many bytes were written): its
// failing symbol decodes when the bytes before the start are let be unknown.
bool FailedOnDistance(std::span<const unsigned char> data, const FullDecode& d) {
    if (d.stop != InflateStop::kBadData || d.atFailure.phase != InflateState::kHuffman) {
        return false;
    }
    InflateState state = d.atFailure;
    MarkedOutput scratch;
    scratch.AppendUnknown(std::min<size_t>(d.out.size(), kMaxDistance));
    return Inflate(data, state, scratch, {.maxSymbols = 1, .unknownHistory = true}) !=
           InflateStop::kBadData;
}

// The checkpoint the trials' window starts from.
const Checkpoint& WindowStart(const FullDecode& d, uint64_t suspect, const RecoveryLimits& limits) {
    const uint64_t firstBit =
        suspect / 8 > limits.trialWindow ? (suspect / 8 - limits.trialWindow) * 8 : 0;
    return *std::prev(
        std::upper_bound(d.checkpoints.begin(), d.checkpoints.end(), firstBit,
                         [](uint64_t bit, const Checkpoint& c) { return bit < c.state.bit; }));
}

// Trials cost the bits they decode and the bytes they write (a long match
// writes 258 of them from a few bits): all of one entry's share this.
uint64_t TrialBudget(std::span<const unsigned char> data, uint64_t declared,
                     const RecoveryLimits& limits) {
    return limits.trialBitsPerInputBit * (data.size() * 8 + declared) + (uint64_t(1) << 23);
}

// A changed byte of stored data changes the one output byte it was copied
// to, at `at`, and the copies of it: each value of the data byte at `p` is
// tested on the CRC through those copies, and the one that fits is decoded
// whole. (A stored byte at the start of its block's data is not told from the
// block's header here: it is simply not found.)
bool RepairStoredByte(std::span<const unsigned char> data, uint64_t p, uint64_t at,
                      const DamagedOutput& whole, uint64_t declared, uint32_t crc,
                      std::vector<unsigned char>* fixed) {
    if (p >= data.size()) {
        return false;
    }
    for (int delta = 1; delta < 256; ++delta) {
        if (whole.reach->ChangeAt(at, uint8_t(delta)) != whole.syndrome) {
            continue;
        }
        std::vector<unsigned char> trial(data.begin(), data.end());
        trial[size_t(p)] ^= uint8_t(delta);
        InflateState state;
        MarkedOutput out;
        if (Inflate(trial, state, out, {.maxOutput = declared + 1}) == InflateStop::kEnded &&
            out.size() == declared && Crc(out.bytes.data(), out.size()) == crc &&
            out.bytes[size_t(at)] == (whole.bytes[size_t(at)] ^ uint8_t(delta))) {
            *fixed = std::move(out.bytes);
            return true;
        }
    }
    return false;
}

// Trials on a stream that decoded to its end: before the place its text
// shows the damage, then, when it is as long as its writer's, at each place
// where a change of a byte or two explains its CRC (a picture's literals,
// whose damage shows nowhere else), then just before its end.
bool RepairUnseenChange(std::vector<unsigned char>& data, FullDecode& d, uint64_t suspect,
                        uint64_t declared, uint32_t crc, const RecoveryLimits& limits,
                        uint64_t* budget, std::vector<unsigned char>* fixed) {
    const std::optional<DamagedOutput> whole =
        d.out.size() == declared ? FollowCopies(data, d.out, crc) : std::nullopt;
    // The trials write over the damaged output past their window's start: it
    // is put back after each window.
    const std::vector<unsigned char> damaged = whole ? std::vector<unsigned char>{} : d.out.bytes;
    const std::vector<unsigned char>& pristine = whole ? whole->bytes : damaged;
    const auto tryAt = [&](uint64_t at, const RecoveryLimits& window) {
        const uint64_t lastBit = (at / 8 + kSymbolSpan / 8 + 2) * 8;
        const Checkpoint& start = WindowStart(d, at, window);
        const OwnPath own = DecodeOwnPath(data, start, lastBit + kRejoinBits, d.out, declared,
                                          whole ? &*whole : nullptr);
        if (FindChangedByte(data, d, at, declared, crc, window, {.own = &own}, budget, fixed)) {
            return true;
        }
        d.out.Truncate(std::min(d.out.size(), size_t(start.outSize)));
        d.out.bytes.insert(d.out.bytes.end(), pristine.begin() + ptrdiff_t(d.out.size()),
                           pristine.end());
        d.out.origin.resize(d.out.bytes.size(), MarkedOutput::kKnown);
        return false;
    };
    if (suspect != d.failBit && tryAt(suspect, limits)) {
        return true;
    }
    if (whole) {
        RecoveryLimits narrow = limits;
        narrow.trialWindow = kShortChangeWindow;
        for (const uint64_t end :
             ShortChangeEnds(whole->syndrome, declared, kShortChangeBytes, kShortChangePlaces)) {
            if (*budget == 0) {
                return false;
            }
            const Writer writer = WriterOf(data, d, end);
            if (writer.stored
                    ? RepairStoredByte(data, writer.endBit / 8 - 1, end, *whole, declared, crc,
                                       fixed) ||
                          (end > 0 && RepairStoredByte(data, writer.endBit / 8 - 2, end - 1, *whole,
                                                       declared, crc, fixed))
                    : tryAt(writer.endBit, narrow)) {
                return true;
            }
        }
    }
    return *budget > 0 && tryAt(d.failBit, limits);
}

// Step 2 on either kind of stream: past a failure, the trials aim at the
// writer's path the resynchronised decoders find; on one that decoded to its
// end, at its own path past their window.
bool RepairChangedByte(std::span<const unsigned char> data, FullDecode& d, uint64_t suspect,
                       uint64_t declared, uint32_t crc, const RecoveryLimits& limits,
                       std::vector<unsigned char>* fixed) {
    uint64_t budget = TrialBudget(data, declared, limits);
    // One copy of the data for every window's trials to change.
    std::vector<unsigned char> trials(data.begin(), data.end());
    if (d.stop == InflateStop::kEnded) {
        return RepairUnseenChange(trials, d, suspect, declared, crc, limits, &budget, fixed);
    }
    const Checkpoint& start = WindowStart(d, suspect, limits);
    // A decoder gone astray may read a block header out of the damage and run
    // on under its codes to a failure far away: a tail found on those codes is
    // not the writer's, and the trials are then decoded to the end.
    const std::optional<TailPath> tail = start.state.codes == d.atFailure.codes
                                             ? TailAfter(data, d.atFailure, d.failBit, declared)
                                             : std::nullopt;
    FailingPath failing{DecodeOwnPath(data, start, d.failBit, d.out, declared).steps,
                        !FailedOnDistance(data, d),
                        d.atFailure,
                        d.out.size(),
                        {}};
    return FindChangedByte(trials, d, suspect, declared, crc, limits,
                           {.tail = tail ? &*tail : nullptr, .failing = &failing}, &budget, fixed);
}

}  // namespace

std::optional<std::pair<uint64_t, uint64_t>> FindZeroRun(std::span<const unsigned char> data,
                                                         uint64_t minimum) {
    uint64_t start = 0;
    for (uint64_t i = 0; i <= data.size(); ++i) {
        if (i < data.size() && data[size_t(i)] == 0) {
            continue;
        }
        if (i - start >= minimum && minimum > 0) {
            return std::pair{start, i};
        }
        start = i + 1;
    }
    return std::nullopt;
}

RecoveredEntry RecoverDeflated(std::span<const unsigned char> compressed, uint64_t declared,
                               uint32_t crc, const RecoveryLimits& limits) {
    RecoveredEntry r;
    if (compressed.empty()) {
        return r;
    }
    FullDecode full = DecodeWithCheckpoints(compressed, declared);
    if (full.stop == InflateStop::kEnded && Proven(full.out, declared, crc, full.checkpoints[0])) {
        return r;  // sound after all: the plain inflate's bytes stand
    }
    const auto zeros = FindZeroRun(compressed, kZeroRunBytes);
    // Where the damage shows, read once, before the trials write over the output.
    const std::optional<uint64_t> fault = zeros ? std::nullopt : FirstMarkupFault(full.out.bytes);
    const uint64_t suspect = zeros ? 0 : SuspectBit(compressed, full, fault);
    if (zeros) {
        r.damageStart = zeros->first * 8;
        r.damageEnd = zeros->second * 8;
    } else if (RepairChangedByte(compressed, full, suspect, declared, crc, limits, &r.bytes)) {
        r.outcome = RecoveredEntry::kRepaired;
        r.before = declared;
        return r;
    } else if (full.stop == InflateStop::kBadData || full.stop == InflateStop::kInputEnd ||
               suspect < full.failBit) {
        // The damage is taken to start where decoding failed. A wrong code
        // may have sent the decoder astray a little before, but nothing tells
        // how far, and a margin guessed wide enough to be safe throws away
        // whole slides for a few changed bytes (a slide compresses to a few
        // hundred bytes); what went astray before the failure rarely survives
        // the XML mend, which keeps only complete, well-formed elements. Data
        // that ran out (a cut file) is not damaged at all up to where it ends.
        // But an XML part whose markup breaks before the failure shows the
        // damage there: a decoder fallen back in step a few bytes off runs on
        // with the wrong text, copying from the wrong places, until it fails,
        // reads past the data's end or ends the stream with the wrong size,
        // perhaps far on. The damage is taken to start at the symbol that
        // wrote the first byte its markup does not allow, so that what lies
        // past it is recovered too (the mend keeps nothing after that byte
        // anyway).
        r.damageStart = suspect;
        r.damageEnd = r.damageStart;
    } else {
        // The stream decoded to its end, but not to the writer's bytes, and
        // nothing shows where they differ (its markup does not break): what
        // the inflate gave stands.
        return r;
    }
    // Data that ran out is sound up to its end, and nothing lies past it;
    // where decoding failed, or the markup broke first, how far the damage
    // reaches is not known.
    const bool failed =
        !zeros && (full.stop == InflateStop::kBadData || r.damageStart < full.failBit);
    full = {};
    InflateState state;
    MarkedOutput out = DecodePrefix(compressed, r.damageStart, declared, &state);
    r.before = out.size();
    r.outcome = RecoveredEntry::kPrefix;
    uint64_t resyncFrom = r.damageEnd;
    if (failed) {
        DistrustBeforeFailure(compressed, r.damageStart, fault, declared, &out);
        resyncFrom =
            std::min<uint64_t>(r.damageEnd + kFailureMarginBytes * 8, compressed.size() * 8);
        r.damageEnd = resyncFrom;
    }
    if (DecodePastDamage(compressed, resyncFrom, state, declared, &out)) {
        KeepPastGap(std::move(out), &r);
        return r;
    }
    out.Truncate(size_t(r.before));
    r.bytes = std::move(out.bytes);
    return r;
}

}  // namespace plexarc
