// WholeInflate_test.cpp -- the one-call inflate takes only what proves sound, and writes nothing
// else
#include "WholeInflate.h"

#include <gtest/gtest.h>

#include "platform/Files.h"
#include "platform/testing/ScratchFolder.h"
#include "testing/ZipBytes.h"

namespace plexarc {
namespace {

using testing::Crc;
using testing::Deflate;

// Runs InflateWhole over a table of sources, one sound and the others each wrong in one respect,
// and checks the returned position and what reached the sink. The content is generated text with
// varying numbers, and each case places its deflate stream after a three-byte prefix in a scratch
// file. A refused case must leave the sink's count at zero.
std::string Markup(size_t n) {
    std::string s;
    for (size_t i = 0; s.size() < n; ++i) {
        s += "<p:sp><a:t>shape " + std::to_string(i * 7919 % 997) + "</a:t></p:sp>";
    }
    return s.substr(0, n);
}

TEST(WholeInflate, TakesOnlyACompleteStreamOfTheWritersSizeAndCrc) {
    const std::string content = Markup(200000);
    const std::string stream = Deflate(content);
    struct Case {
        const char* what;
        std::string source;  // "HDR" then the data
        KnownEntry known;
        bool taken;
    };
    const KnownEntry sound{stream.size(), content.size(), Crc(content)};
    // The sound case has bytes after its stream, which the compressed size leaves out. In the
    // "junk" case the size is 4 too large, so the stream decodes but the input count falls 4
    // short. The cut stream fails the range check before any read, while the damaged one keeps its
    // length and is refused only after the read.
    const Case cases[] = {
        {"sound", "HDR" + stream + "PK\3\4next", sound, true},
        {"the CRC is not the writer's",
         "HDR" + stream,
         {stream.size(), content.size(), Crc(content) ^ 1},
         false},
        {"the header says fewer bytes decode",
         "HDR" + stream,
         {stream.size(), content.size() - 1, Crc(content)},
         false},
        {"the header says more bytes decode",
         "HDR" + stream,
         {stream.size(), content.size() + 1, Crc(content)},
         false},
        {"the stream ends before its compressed size",
         "HDR" + stream + "junk",
         {stream.size() + 4, content.size(), Crc(content)},
         false},
        {"the stream is cut", "HDR" + stream.substr(0, stream.size() / 2), sound, false},
        {"the stream is damaged",
         "HDR" + stream.substr(0, 100) + std::string(50, '\xff') + stream.substr(150), sound,
         false},
        {"larger than the limit",
         "HDR" + stream,
         {stream.size(), kWholeInflateLimit + 1, Crc(content)},
         false},
    };
    platform::testing::ScratchFolder dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(platform::WriteWholeFile(dir / "source", c.source));
        const platform::UniqueFd in = platform::OpenRegularFile(dir / "source");
        // The budget allows 1032 times this plus 1 MiB, so it cannot be what stops a write here.
        WriteBudget budget(1 << 30);
        OutputSink sink(-1, c.known.uncompressedSize, &budget);
        // The offset 3 skips "HDR".
        const std::optional<RawDeflate> raw =
            InflateWhole(in.Get(), 3, c.known, c.source.size(), sink);
        ASSERT_EQ(raw.has_value(), c.taken);
        if (c.taken) {
            EXPECT_EQ(raw->offset, 3u);
            EXPECT_EQ(raw->length, stream.size());
            EXPECT_EQ(sink.Written(), content.size());
            EXPECT_EQ(sink.Crc(), Crc(content));
        } else {
            EXPECT_EQ(sink.Written(), 0u)
                << "a refused entry must be left to the streaming decoder";
        }
    }
}

}  // namespace
}  // namespace plexarc
