// ResultRecord_test.cpp -- a result survives the trip through its record, and a broken record is
// refused
#include "ResultRecord.h"

#include <gtest/gtest.h>

#include <vector>

namespace mendora::cli {
namespace {

// Checks the record with a round trip and with spoiled copies of a good one. Sample builds a
// result with numbers beyond 32 bits and with NUL and 0xff bytes in its texts; the tests encode
// it, then compare the decoded fields, cut or lengthen the record, or overwrite bytes at chosen
// offsets. Those offsets are sums of field widths, so a change in the record's layout must be
// carried over to them.
RepairResult Sample(bool ok) {
    RepairResult r;
    r.job = {"in.pptx", "out/in.pptx"};
    r.ok = ok;
    r.exitStatus = ok ? 0 : 4;
    // The explicit 20 keeps the text whole; without it the string would end at the NUL, after
    // "bad".
    r.error = ok ? "" : std::string("in.pptx: bad\0byte \xff\n", 20);
    r.entries = 123456789012ull;
    r.contentTypes = PartFate::kRebuilt;
    r.relationships = ok ? PartFate::kMended : PartFate::kFailed;
    r.bytesWritten = (1ull << 40) + 7;
    r.seconds = 12.625;
    r.diagnostics = std::string(100000, 'd') + "\n";  // more than a pipe holds at once
    // The last part must stay without a reason: ForeignBytesAreRefused counts back from the
    // record's end and takes that text to be empty.
    r.recovery.parts = {
        {"ppt/slides/slide9.xml", RecoveryFate::kClosed, 3000, 9000, true, false, "why\n"},
        {std::string("ppt/m\xff\0dia", 11), RecoveryFate::kRebuilt, 0, 0, false, true},
        {.name = "ppt/media/image1.png",
         .fate = RecoveryFate::kDamaged,
         .kept = 1000,
         .declared = 5000,
         .noted = true,
         .pastGap = true,
         .after = 3500,
         .placed = 2100},
    };
    r.recovery.restoredLineEndings = ok;
    return r;
}

TEST(ResultRecord, EveryFieldComesBack) {
    // ok, exitStatus, error, relationships and restoredLineEndings differ between the two rounds,
    // so a field that decodes to a constant fails in one of them.
    for (const bool ok : {true, false}) {
        const RepairResult sent = Sample(ok);
        RepairResult got;
        got.job = {"kept.pptx", "kept-out.pptx"};
        ASSERT_TRUE(DecodeResult(EncodeResult(sent), &got));
        EXPECT_EQ(got.job.input, "kept.pptx") << "the job is the receiver's own";
        EXPECT_EQ(got.ok, sent.ok);
        EXPECT_EQ(got.exitStatus, sent.exitStatus);
        EXPECT_EQ(got.error, sent.error);
        EXPECT_EQ(got.entries, sent.entries);
        EXPECT_EQ(got.contentTypes, sent.contentTypes);
        EXPECT_EQ(got.relationships, sent.relationships);
        EXPECT_EQ(got.bytesWritten, sent.bytesWritten);
        // Exact equality is right for this double, as the record carries its own bytes, unrounded.
        EXPECT_EQ(got.seconds, sent.seconds);
        EXPECT_EQ(got.diagnostics, sent.diagnostics);
        // Must stop the test on a mismatch, since the loop indexes both lists by the sent size.
        ASSERT_EQ(got.recovery.parts.size(), sent.recovery.parts.size());
        for (size_t i = 0; i < sent.recovery.parts.size(); ++i) {
            const PartRecovery &a = got.recovery.parts[i], &b = sent.recovery.parts[i];
            EXPECT_EQ(a.name, b.name);
            EXPECT_EQ(a.fate, b.fate);
            EXPECT_EQ(a.kept, b.kept);
            EXPECT_EQ(a.declared, b.declared);
            EXPECT_EQ(a.noted, b.noted);
            EXPECT_EQ(a.referencesRemoved, b.referencesRemoved);
            EXPECT_EQ(a.reason, b.reason);
            EXPECT_EQ(a.pastGap, b.pastGap);
            EXPECT_EQ(a.after, b.after);
            EXPECT_EQ(a.placed, b.placed);
        }
        EXPECT_EQ(got.recovery.restoredLineEndings, sent.recovery.restoredLineEndings);
    }
}

// A child killed while writing leaves a prefix; nothing short of the whole
// record, and nothing more, may pass for a result.
TEST(ResultRecord, CutOrPaddedRecordsAreRefused) {
    RepairResult small = Sample(false);
    // The loop below decodes once per byte of the record; Sample's 100,001 bytes of diagnostics
    // would make that over 100,000 decodes.
    small.diagnostics = "note";
    const std::string record = EncodeResult(small);
    for (size_t length = 0; length < record.size(); ++length) {
        RepairResult got;
        got.error = "untouched";
        EXPECT_FALSE(DecodeResult(record.substr(0, length), &got)) << length;
        EXPECT_EQ(got.error, "untouched");
    }
    RepairResult got;
    // Here every field reads well, and only the AtEnd check refuses the record.
    EXPECT_FALSE(DecodeResult(record + "x", &got));
}

TEST(ResultRecord, ForeignBytesAreRefused) {
    std::string record = EncodeResult(Sample(true));
    struct Case {
        const char* label;
        size_t offset;
        char value;
    };
    // Offsets from the front: ok follows the 4-byte magic, and contentTypes is at 17, after ok
    // (1), exitStatus (4) and entries (8).
    const Case cases[] = {
        {"another magic", 0, 'X'},
        {"ok neither 0 nor 1", 4, 2},
        {"unknown fate", 4 + 1 + 4 + 8, 9},
    };
    // The last part's record ends with its fate, noted, kept, declared and
    // references-removed fields, then its reason (empty: its length alone),
    // then whether it was recovered past a gap, the bytes after it and those placed.
    const size_t lastFate = record.size() - (1 + 1 + 8 + 8 + 1 + 8 + 1 + 8 + 8);
    std::vector<Case> all(std::begin(cases), std::end(cases));
    // Offsets from the end: lastFate is 44 bytes back and noted 43. References removed is 26 back,
    // being its own byte, the reason's length (8), past a gap (1), after (8) and placed (8); past
    // a gap is 1 + 8 + 8 = 17 back. kRecoveryFates itself is the lowest fate value refused.
    all.insert(all.end(), {
                              {"unknown part fate", lastFate, char(kRecoveryFates)},
                              {"noted neither 0 nor 1", lastFate + 1, 2},
                              {"references removed neither 0 nor 1", record.size() - 26, 2},
                              {"past a gap neither 0 nor 1", record.size() - 17, 2},
                          });
    for (const Case& c : all) {
        SCOPED_TRACE(c.label);
        // A fresh copy for each case, so that a refusal comes from that one byte.
        std::string broken = record;
        broken[c.offset] = c.value;
        RepairResult got;
        EXPECT_FALSE(DecodeResult(broken, &got));
    }
    std::string huge = EncodeResult(Sample(true));
    // The error's length starts at byte 35. Eight bytes replace eight, so nothing after it moves,
    // and GetText has to refuse a length of 2^64 - 1.
    const size_t errorLength = 4 + 1 + 4 + 8 + 1 + 1 + 8 + 8;
    huge.replace(errorLength, 8, std::string(8, '\xff'));  // a length past the end
    RepairResult got;
    EXPECT_FALSE(DecodeResult(huge, &got));
}

}  // namespace
}  // namespace mendora::cli
