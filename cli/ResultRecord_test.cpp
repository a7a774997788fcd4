// ResultRecord_test.cpp -- a result survives the trip through its record, and a broken record is
// refused
#include "ResultRecord.h"

#include <gtest/gtest.h>

namespace mendora::cli {
namespace {

RepairResult Sample(bool ok) {
    RepairResult r;
    r.job = {"in.pptx", "out/in.pptx"};
    r.ok = ok;
    r.exitStatus = ok ? 0 : 4;
    r.error = ok ? "" : std::string("in.pptx: bad\0byte \xff\n", 20);
    r.entries = 123456789012ull;
    r.contentTypes = PartFate::kRebuilt;
    r.relationships = ok ? PartFate::kMended : PartFate::kFailed;
    r.bytesWritten = (1ull << 40) + 7;
    r.seconds = 12.625;
    r.diagnostics = std::string(100000, 'd') + "\n";  // more than a pipe holds at once
    return r;
}

TEST(ResultRecord, EveryFieldComesBack) {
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
        EXPECT_EQ(got.seconds, sent.seconds);
        EXPECT_EQ(got.diagnostics, sent.diagnostics);
    }
}

// A child killed while writing leaves a prefix; nothing short of the whole
// record, and nothing more, may pass for a result.
TEST(ResultRecord, CutOrPaddedRecordsAreRefused) {
    RepairResult small = Sample(false);
    small.diagnostics = "note";
    const std::string record = EncodeResult(small);
    for (size_t length = 0; length < record.size(); ++length) {
        RepairResult got;
        got.error = "untouched";
        EXPECT_FALSE(DecodeResult(record.substr(0, length), &got)) << length;
        EXPECT_EQ(got.error, "untouched");
    }
    RepairResult got;
    EXPECT_FALSE(DecodeResult(record + "x", &got));
}

TEST(ResultRecord, ForeignBytesAreRefused) {
    std::string record = EncodeResult(Sample(true));
    struct Case {
        const char* label;
        size_t offset;
        char value;
    };
    const Case cases[] = {
        {"another magic", 0, 'X'},
        {"ok neither 0 nor 1", 4, 2},
        {"unknown fate", 4 + 1 + 4 + 8, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string broken = record;
        broken[c.offset] = c.value;
        RepairResult got;
        EXPECT_FALSE(DecodeResult(broken, &got));
    }
    std::string huge = EncodeResult(Sample(true));
    const size_t errorLength = 4 + 1 + 4 + 8 + 1 + 1 + 8 + 8;
    huge.replace(errorLength, 8, std::string(8, '\xff'));  // a length past the end
    RepairResult got;
    EXPECT_FALSE(DecodeResult(huge, &got));
}

}  // namespace
}  // namespace mendora::cli
