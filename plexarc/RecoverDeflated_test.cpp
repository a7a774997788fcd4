// RecoverDeflated_test.cpp -- the marking inflater, and what a damaged deflate stream gives back
#include "RecoverDeflated.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <map>
#include <optional>
#include <random>
#include <set>

#include "MarkingInflater.h"
#include "MarkupFault.h"
#include "testing/DocumentText.h"
#include "testing/ZipBytes.h"

namespace plexarc {
namespace {

using testing::Crc;
using testing::Deflate;

std::string Document(size_t paragraphs) {
    return testing::DocumentText(paragraphs);
}

std::span<const unsigned char> Bytes(const std::string& s) {
    return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

std::string Inflated(const std::string& compressed, InflateStop* stop) {
    MarkedOutput out;
    InflateState state;
    *stop = Inflate(Bytes(compressed), state, out);
    for (size_t i = 0; i < out.size(); ++i) {
        EXPECT_TRUE(out.Known(i)) << "byte " << i << " of a sound stream marked unknown";
    }
    return std::string(out.bytes.begin(), out.bytes.end());
}

// Streams of every block kind zlib writes: stored (level 0), fixed codes
// (short input), dynamic codes, and several blocks.
TEST(MarkingInflater, DecodesWhatZlibWrites) {
    const std::string large = Document(4000);
    for (const auto& [text, level] : std::vector<std::pair<std::string, int>>{
             {"", 6}, {"abc", 6}, {Document(50), 0}, {Document(50), 1}, {large, 9}, {large, 0}}) {
        InflateStop stop{};
        EXPECT_EQ(Inflated(Deflate(text, level), &stop), text) << "level " << level;
        EXPECT_EQ(stop, InflateStop::kEnded);
    }
}

TEST(MarkingInflater, RefusesWhatNoStreamHolds) {
    InflateStop stop{};
    Inflated(std::string("\x07", 1), &stop);  // block type 3
    EXPECT_EQ(stop, InflateStop::kBadData);
    Inflated(Deflate(Document(20)).substr(0, 30), &stop);
    EXPECT_EQ(stop, InflateStop::kInputEnd);
}

// A match that reaches before the start of the output copies unknown bytes;
// one started inside a block on its codes decodes and marks them so.
TEST(MarkingInflater, MarksCopiesFromBeforeTheStart) {
    const std::string text = Document(100);
    const std::string compressed = Deflate(text, 6);
    MarkedOutput out;
    InflateState state;
    std::vector<uint64_t> starts;
    Inflate(Bytes(compressed), state, out, {.maxSymbols = 400, .symbolStarts = &starts});
    ASSERT_EQ(state.phase, InflateState::kHuffman);
    const size_t middle = out.size();
    MarkedOutput tail;
    InflateState restarted = StateInBlock(state.bit, state.codes, state.last);
    ASSERT_EQ(Inflate(Bytes(compressed), restarted, tail, {.unknownHistory = true}),
              InflateStop::kEnded);
    ASSERT_EQ(middle + tail.size(), text.size());
    size_t unknown = 0;
    for (size_t i = 0; i < tail.size(); ++i) {
        if (tail.Known(i)) {
            ASSERT_EQ(char(tail.bytes[i]), text[middle + i]) << "at " << i;
        } else {
            ++unknown;
        }
    }
    EXPECT_GT(unknown, 0u);
    EXPECT_LT(unknown, tail.size());
}

// `count` words of 2 to 1 + `spread` random letters, each with a space after:
// text whose deflate stream has few long matches.
std::string RandomWords(std::mt19937& random, int count, unsigned spread) {
    std::string words;
    for (int w = 0; w < count; ++w) {
        for (unsigned n = 2 + random() % spread; n > 0; --n) {
            words += char('a' + random() % 26);
        }
        words += ' ';
    }
    return words;
}

// The places past the gap that hold a recovered byte; nullopt, and a failure
// naming `what`, at the first that holds a byte not the writer's.
std::optional<std::vector<size_t>> RecoveredPlaces(const RecoveredEntry& r, const std::string& text,
                                                   const std::string& what) {
    std::vector<size_t> places;
    for (size_t i = r.before; i < r.bytes.size(); ++i) {
        if (r.bytes[i] == 0) {
            continue;
        }
        if (i >= text.size() || char(r.bytes[i]) != text[i]) {
            ADD_FAILURE() << what << ": garbage at " << i;
            return std::nullopt;
        }
        places.push_back(i);
    }
    return places;
}

struct Damage {
    const char* what;
    size_t at;      // in compressed bytes, as a share of 1000 of the data
    size_t length;  // bytes zeroed
};

// Zeroed spans inside a one-block part: the bytes before the damage come
// back as they were, a tail past it is placed where the writer had it, and
// no byte that is not the writer's is kept.
TEST(RecoverDeflated, DecodesPastAZeroedSpan) {
    const std::string text = Document(1500);
    const std::string compressed = Deflate(text);
    for (const Damage& d :
         {Damage{"4 KiB at a third", 333, 4096}, Damage{"512 bytes in the middle", 500, 512},
          Damage{"64 bytes near the end", 900, 64}}) {
        std::string damaged = compressed;
        const size_t start = damaged.size() * d.at / 1000;
        std::fill_n(damaged.begin() + long(start), d.length, '\0');
        const RecoveredEntry r = RecoverDeflated(Bytes(damaged), text.size(), Crc(text));
        ASSERT_EQ(r.outcome, RecoveredEntry::kPastGap) << d.what;
        ASSERT_EQ(r.bytes.size(), text.size()) << d.what;
        EXPECT_GT(r.before, 0u) << d.what;
        EXPECT_GT(r.after, 0u) << d.what;
        EXPECT_EQ(std::string(r.bytes.begin(), r.bytes.begin() + long(r.before)),
                  text.substr(0, r.before))
            << d.what;
        size_t kept = 0;
        for (size_t i = r.before; i < text.size(); ++i) {
            if (r.bytes[i] != 0) {
                ASSERT_EQ(char(r.bytes[i]), text[i]) << d.what << ": garbage at " << i;
                ++kept;
            }
        }
        EXPECT_EQ(kept, r.after) << d.what;
    }
}

// `text` deflated with a block ended at each of `cuts` (input offsets), the
// dictionary kept across them, as a writer that flushes now and then makes
// it; `headers` gets the bit and output offset of every block header.
std::string DeflateInBlocks(const std::string& text, const std::vector<size_t>& cuts,
                            std::vector<std::pair<uint64_t, size_t>>* headers) {
    const std::string out = testing::DeflateFlushedAt(text, cuts, Z_BLOCK);
    InflateState state;
    MarkedOutput decoded;
    while (state.phase != InflateState::kDone) {
        if (state.phase == InflateState::kHeader) {
            headers->emplace_back(state.bit, decoded.size());
        }
        if (Inflate(Bytes(out), state, decoded, {.maxSymbols = 1}) == InflateStop::kBadData) {
            ADD_FAILURE() << "zlib wrote a stream the marking inflater refuses";
            break;
        }
    }
    return out;
}

// Asked to, the decoder stops right after each block's end, where the next
// header begins, and at the stream's end.
TEST(MarkingInflater, StopsAtEachBlockEnd) {
    const std::string text = Document(900);
    std::vector<std::pair<uint64_t, size_t>> headers;
    const std::string compressed =
        DeflateInBlocks(text, {text.size() / 4, text.size() / 2}, &headers);
    ASSERT_GE(headers.size(), 3u);
    InflateState state;
    MarkedOutput out;
    for (size_t next = 1; next < headers.size(); ++next) {
        ASSERT_EQ(Inflate(Bytes(compressed), state, out, {.stopAtBlockEnd = true}),
                  InflateStop::kBlockEnd);
        EXPECT_EQ(state.bit, headers[next].first);
        EXPECT_EQ(out.size(), headers[next].second);
    }
    EXPECT_EQ(Inflate(Bytes(compressed), state, out, {.stopAtBlockEnd = true}),
              InflateStop::kEnded);
    EXPECT_EQ(std::string(out.bytes.begin(), out.bytes.end()), text);
}

// A stream of several blocks. Zeros that take the middle block's header leave
// the blocks after it (a path on the block before's codes ran on past the
// damage, and the header search stopped at its end). Zeros inside the middle
// block leave the rest of it unknown: its end may lie in the damage, and a
// path on its codes would then read the next block's data on the wrong codes;
// the tail starts at the next header. Inside the last block, no block follows:
// the tail is decoded inside it, on its codes.
TEST(RecoverDeflated, DecodesPastDamageInAStreamOfSeveralBlocks) {
    const std::string text = Document(3000);
    std::vector<std::pair<uint64_t, size_t>> headers;
    const std::string compressed =
        DeflateInBlocks(text, {text.size() / 3, 2 * text.size() / 3}, &headers);
    ASSERT_GE(headers.size(), 3u);
    const auto [secondBit, secondOut] = headers[1];
    const auto [thirdBit, thirdOut] = headers[2];
    ASSERT_GT(thirdBit - secondBit, 8 * 3000u) << "the middle block is too small for the damage";
    const uint64_t end = compressed.size() * 8;
    const struct {
        const char* what;
        uint64_t at;         // first byte zeroed
        size_t from, to;     // output that must hold recovered bytes
        size_t unknownUpTo;  // output before which none is
    } cases[] = {
        {"over the middle block's header", secondBit / 8 - 512, thirdOut, text.size(), thirdOut},
        {"inside the middle block", (secondBit + thirdBit) / 16 - 512, thirdOut, text.size(),
         thirdOut},
        {"inside the last block", (thirdBit + end) / 16 - 512, thirdOut, text.size(), 0},
    };
    for (const auto& c : cases) {
        std::string damaged = compressed;
        std::fill_n(damaged.begin() + long(c.at), 1024, '\0');
        const RecoveredEntry r = RecoverDeflated(Bytes(damaged), text.size(), Crc(text));
        ASSERT_EQ(r.outcome, RecoveredEntry::kPastGap) << c.what;
        const auto places = RecoveredPlaces(r, text, c.what);
        ASSERT_TRUE(places);
        size_t recovered = 0;
        for (const size_t i : *places) {
            ASSERT_GE(i, c.unknownUpTo) << c.what << ": kept from a path on another block's codes";
            recovered += i >= c.from && i < c.to;
        }
        EXPECT_GT(recovered, (c.to - c.from) / 50) << c.what;
    }
}

// A writer that flushes before it ends its stream leaves empty blocks after
// the last one with data, which is then not the stream's last: the tail past
// zeros inside it is still decoded inside it, since no block it could be
// reading follows.
TEST(RecoverDeflated, DecodesPastDamageInTheLastBlockWithDataBeforeEmptyOnes) {
    const std::string text = Document(1500);
    const std::string compressed = testing::DeflateFlushedAt(text, {text.size()}, Z_SYNC_FLUSH);
    std::string damaged = compressed;
    std::fill_n(damaged.begin() + long(compressed.size() / 3), 2048, '\0');
    const RecoveredEntry r = RecoverDeflated(Bytes(damaged), text.size(), Crc(text));
    ASSERT_EQ(r.outcome, RecoveredEntry::kPastGap);
    const auto places = RecoveredPlaces(r, text, "the last block with data");
    ASSERT_TRUE(places);
    EXPECT_EQ(places->size(), r.after);
    EXPECT_GT(places->size(), (text.size() - r.before) / 10);
}

// A writer that flushes every few kilobytes writes many small blocks; zeros
// over one of their headers leave its data with no codes, and bits in it may
// read as a block header whose block decodes wrongly but ends where one of
// the writer's does, so that its path runs on to the stream's end with a
// size that fits. So may a path on the codes of the block before. Where two
// starts are found that way, only what both decode is kept.
TEST(RecoverDeflated, KeepsNothingAFalseBlockHeaderDecodes) {
    std::mt19937 random(1);
    std::string text = "<?xml version=\"1.0\"?><w:document><w:body>";
    std::vector<size_t> flushes;
    while (text.size() < 120000) {
        text += "<w:p><w:r><w:t>" + RandomWords(random, 10, 7) + "</w:t></w:r></w:p>";
        if (text.size() / 4500 > flushes.size()) {
            flushes.push_back(text.size());
        }
    }
    text += "</w:body></w:document>";
    const std::string compressed = testing::DeflateFlushedAt(text, flushes, Z_SYNC_FLUSH);
    size_t tails = 0, tried = 0;
    for (size_t at = compressed.size() / 8; at + 8192 < compressed.size(); at += 97) {
        std::string damaged = compressed;
        std::fill_n(damaged.begin() + long(at), 4096, '\0');
        const RecoveredEntry r = RecoverDeflated(Bytes(damaged), text.size(), Crc(text));
        ++tried;
        tails += r.outcome == RecoveredEntry::kPastGap;
        ASSERT_TRUE(RecoveredPlaces(r, text, "zeros at byte " + std::to_string(at)));
    }
    EXPECT_GT(tails * 10, tried * 9) << tails << " tails of " << tried;
}

// The zlib inflate runs on through zeros and copies earlier text; this keeps
// none of what it decodes from the zeroed bits.
TEST(RecoverDeflated, KeepsNothingDecodedFromTheDamage) {
    const std::string text = Document(800);
    std::string damaged = Deflate(text);
    const size_t start = damaged.size() / 2;
    std::fill_n(damaged.begin() + long(start), 4096 < damaged.size() - start ? 4096 : 600, '\0');
    const RecoveredEntry r = RecoverDeflated(Bytes(damaged), text.size(), Crc(text));
    ASSERT_NE(r.outcome, RecoveredEntry::kNothing);
    EXPECT_LE(r.damageStart, start * 8);
    for (size_t i = 0; i < r.bytes.size(); ++i) {
        if (r.bytes[i] != 0) {
            ASSERT_EQ(char(r.bytes[i]), text[i]) << "at " << i;
        }
    }
}

// A stretch of changed bytes sends the decoder astray: it falls back in step a
// few bytes off and copies from the wrong places until it fails, reads past
// the data's end or ends the stream with the wrong size, perhaps far on. The
// damage is taken to start where the markup first breaks when it breaks
// first (the inflate's bytes past it stood, all of them garbage), nothing
// decoded astray is kept past the gap (a tail's copies of it were), and the
// tail neither starts inside the damaged bytes.
TEST(RecoverDeflated, KeepsNothingPastTheGapThatRestsOnBytesDecodedAstray) {
    // A slide's worth of varied words.
    std::mt19937 random(11);
    std::string text = "<p:sld><p:cSld><p:spTree>";
    while (text.size() < 14000) {
        text += "<p:sp><a:p><a:r><a:t>" + RandomWords(random, 8, 8) + "</a:t></a:r></a:p></p:sp>";
    }
    text += "</p:spTree></p:cSld></p:sld>";
    const std::string compressed = Deflate(text);
    std::map<InflateStop, size_t> tried;
    size_t pastGap = 0;
    for (size_t at = 100; at + 400 < compressed.size(); at += 89) {
        std::string damaged = compressed;
        for (size_t i = at; i < at + 64; ++i) {
            damaged[i] = char(damaged[i] ^ 0x5A);
        }
        MarkedOutput out;
        InflateState state;
        const InflateStop stop =
            Inflate(Bytes(damaged), state, out, {.maxOutput = 2 * text.size()});
        const std::optional<uint64_t> fault = FirstMarkupFault(out.bytes);
        if (stop != InflateStop::kBadData && !fault) {
            continue;
        }
        ++tried[stop];
        const RecoveredEntry r = RecoverDeflated(Bytes(damaged), text.size(), Crc(text));
        ASSERT_NE(r.outcome, RecoveredEntry::kNothing) << "byte " << at;
        if (fault) {
            EXPECT_LE(r.before, *fault + 258) << "byte " << at << ": kept past where it breaks";
        }
        if (r.outcome != RecoveredEntry::kPastGap) {
            continue;
        }
        ++pastGap;
        EXPECT_GE(r.damageEnd, r.damageStart + 8 * 256) << "byte " << at;
        ASSERT_TRUE(RecoveredPlaces(r, text, "damage at byte " + std::to_string(at)));
    }
    EXPECT_GE(tried[InflateStop::kBadData], 5u);
    EXPECT_GE(tried[InflateStop::kEnded], 3u);
    EXPECT_GT(pastGap, 0u) << "no tail was recovered past any of the damage";
}

// One changed byte where the stream then fails: every value of each byte
// before the failure is tried, and only the writer's CRC and size prove one.
TEST(RecoverDeflated, RepairsOneChangedByte) {
    const std::string text = Document(600);
    const std::string compressed = Deflate(text);
    size_t repaired = 0, tried = 0;
    for (size_t at = 40; at < compressed.size() && tried < 6; at += compressed.size() / 17) {
        std::string damaged = compressed;
        damaged[at] = char(damaged[at] ^ 0x5A);
        MarkedOutput out;
        InflateState state;
        if (Inflate(Bytes(damaged), state, out, {.maxOutput = text.size() + 1}) !=
            InflateStop::kBadData) {
            continue;  // a change the stream does not show
        }
        ++tried;
        const RecoveredEntry r = RecoverDeflated(Bytes(damaged), text.size(), Crc(text));
        if (r.outcome == RecoveredEntry::kRepaired) {
            ++repaired;
            EXPECT_EQ(std::string(r.bytes.begin(), r.bytes.end()), text) << "byte " << at;
        }
    }
    ASSERT_GT(tried, 0u);
    EXPECT_EQ(repaired, tried);
}

// Most changed bytes do not stop the decoder: its codes fall back into step
// and the stream decodes to its end, longer, shorter or as long as the
// writer's, with the wrong bytes. Where the text shows the damage (its markup
// breaks), the change is sought before that place and proven by the CRC; so is
// one that sends the decoder astray for hundreds of bytes before it fails. A
// few stay unfound (the markup broke far past the change); none is "repaired"
// into anything but the writer's bytes.
TEST(RecoverDeflated, RepairsAChangedByteTheDecoderDoesNotStopAt) {
    const std::string text = Document(250);
    const std::string compressed = Deflate(text);
    size_t tried = 0, repaired = 0;
    std::set<int64_t> shifts;
    for (size_t at = 40; at + 40 < compressed.size(); at += 53) {
        std::string damaged = compressed;
        damaged[at] = char(damaged[at] ^ 0x5A);
        MarkedOutput out;
        InflateState state;
        const InflateStop stop =
            Inflate(Bytes(damaged), state, out, {.maxOutput = 2 * text.size()});
        const bool farFailure = stop == InflateStop::kBadData && state.bit / 8 > at + 256;
        if ((stop != InflateStop::kEnded && !farFailure) || !FirstMarkupFault(out.bytes)) {
            continue;
        }
        ++tried;
        if (!farFailure) {
            shifts.insert(int64_t(out.size()) - int64_t(text.size()));
        }
        const RecoveredEntry r = RecoverDeflated(Bytes(damaged), text.size(), Crc(text));
        if (r.outcome == RecoveredEntry::kRepaired) {
            ++repaired;
            EXPECT_EQ(std::string(r.bytes.begin(), r.bytes.end()), text) << "byte " << at;
        }
    }
    // Streams as long as the writer's, longer and shorter, all occurred.
    EXPECT_TRUE(shifts.count(0) > 0 && *shifts.begin() < 0 && *shifts.rbegin() > 0);
    EXPECT_GT(tried, 30u);
    EXPECT_GE(repaired * 100, tried * 90) << repaired << " of " << tried << " repaired";
}

// In a picture's data (mostly literals) or stored data a changed byte changes
// one or two bytes of the output and nothing else: no failure, no markup, the
// writer's size. The CRC tells the places where so short a change fits, and
// the change is found there.
TEST(RecoverDeflated, RepairsAChangedByteThatChangesOneOrTwoBytes) {
    std::mt19937 random(5);
    std::string picture(60000, '\0');
    for (char& c : picture) {
        c = char(random() % 7 == 0 ? 0 : random());  // a little redundancy: a few matches
    }
    const struct {
        const char* what;
        int level;
    } cases[] = {{"literals", 6}, {"stored data", 0}};
    for (const auto& c : cases) {
        const std::string compressed = Deflate(picture, c.level);
        size_t tried = 0, repaired = 0;
        for (size_t at = 100; at + 100 < compressed.size(); at += compressed.size() / 23) {
            std::string damaged = compressed;
            damaged[at] = char(damaged[at] ^ 0x5A);
            MarkedOutput out;
            InflateState state;
            if (Inflate(Bytes(damaged), state, out, {.maxOutput = picture.size() + 1}) !=
                    InflateStop::kEnded ||
                out.size() != picture.size()) {
                continue;
            }
            size_t first = 0, last = 0, differ = 0;
            for (size_t i = 0; i < out.size(); ++i) {
                if (char(out.bytes[i]) != picture[i]) {
                    last = i;
                    first = differ++ == 0 ? i : first;
                }
            }
            if (differ == 0 || last - first > 1) {
                continue;
            }
            ++tried;
            const RecoveredEntry r = RecoverDeflated(Bytes(damaged), picture.size(), Crc(picture));
            repaired += r.outcome == RecoveredEntry::kRepaired;
            EXPECT_EQ(r.outcome, RecoveredEntry::kRepaired) << c.what << ", byte " << at;
            if (r.outcome == RecoveredEntry::kRepaired) {
                EXPECT_EQ(std::string(r.bytes.begin(), r.bytes.end()), picture)
                    << c.what << ", byte " << at;
            }
        }
        EXPECT_GE(tried, 8u) << c.what;
    }
}

TEST(RecoverDeflated, LeavesASoundStreamAlone) {
    const std::string text = Document(200);
    const RecoveredEntry r = RecoverDeflated(Bytes(Deflate(text)), text.size(), Crc(text));
    EXPECT_EQ(r.outcome, RecoveredEntry::kNothing);
    EXPECT_TRUE(r.bytes.empty());
}

TEST(FindZeroRun, FindsTheFirstLongEnoughRun) {
    const std::string data = std::string("ab") + std::string(3, '\0') + "c" + std::string(5, '\0') +
                             "d" + std::string(9, '\0');
    EXPECT_EQ(FindZeroRun(Bytes(data), 4), (std::pair<uint64_t, uint64_t>{6, 11}));
    EXPECT_EQ(FindZeroRun(Bytes(data), 9), (std::pair<uint64_t, uint64_t>{12, 21}));
    EXPECT_EQ(FindZeroRun(Bytes(data), 10), std::nullopt);
}

}  // namespace
}  // namespace plexarc
