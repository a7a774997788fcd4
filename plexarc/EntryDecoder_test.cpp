// EntryDecoder_test.cpp -- decoders stop where the data stops, not where headers say
#include "EntryDecoder.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include "platform/Files.h"
#include "platform/testing/ScratchFolder.h"
#include "testing/ZipBytes.h"

namespace plexarc {
namespace {

using testing::Deflate;
using testing::PutLe32;

// A source file and a sink file in a scratch folder.
class DecoderTest : public ::testing::Test {
protected:
    // Each call rewrites the source and truncates the output, so a test may call it in a loop and
    // start again with an empty sink file. It also replaces both descriptors, so build the
    // OutputSink after it, not before. A failed ASSERT_TRUE leaves only this helper; the test body
    // goes on.
    void Source(const std::string& bytes) {
        source_ = bytes;
        ASSERT_TRUE(platform::WriteWholeFile(dir_ / "source", bytes));
        in_ = platform::OpenRegularFile(dir_ / "source");
        out_ =
            platform::UniqueFd(::open((dir_ / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600));
    }
    std::string Output() const { return platform::ReadWholeFile(dir_ / "out").value_or("<none>"); }

    platform::testing::ScratchFolder dir_;
    // Kept so that tests can pass the true file size to the decoder beside a range that claims
    // more.
    std::string source_;
    platform::UniqueFd in_, out_;
};

// Deterministic, so two calls with the same n give the same bytes. The numbers run 0, 919, 838 and
// so on, and repeat only after 1000 lines because 7919 shares no factor with 1000.
std::string Text(size_t n) {
    std::string s;
    for (size_t i = 0; s.size() < n; ++i)
        s += "<a:t>line " + std::to_string(i * 7919 % 1000) + "</a:t>";
    return s.substr(0, n);
}

TEST_F(DecoderTest, InflateStopsAtStreamEndWhateverFollows) {
    const std::string content = Text(300000);
    Source("HDR" + Deflate(content) + "PK\7\x08 trailing junk that is not deflate");
    WriteBudget budget(1 << 20);
    OutputSink sink(out_.Get(), OutputSink::kUnlimited, &budget);
    // The stream starts at 3, behind "HDR". With UINT64_MAX as the range, nothing but the deflate
    // stream's own end mark can stop decoding before the junk.
    const InflateResult r = InflateRange(in_.Get(), 3, UINT64_MAX, source_.size(), sink);
    EXPECT_TRUE(r.streamEnded);
    // Counts from the stream's start and leaves out the junk, even if that was read into the same
    // buffer.
    EXPECT_EQ(r.inputUsed, Deflate(content).size());
    EXPECT_EQ(Output(), content);
}

// Raw deflate with fixed Huffman codes, whose end-of-block code is 7 bits:
// after a final match it often shares the match's last input byte.
std::string DeflateFixed(const std::string& data) {
    // Zeroed, so zlib finds null allocator fields and uses its own allocator.
    z_stream zs{};
    // Negative window bits give raw deflate, without zlib header or checksum, as ZIP entries store
    // it.
    deflateInit2(&zs, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_FIXED);
    // deflateBound() covers the worst case, so the single Z_FINISH call below can complete the
    // stream without a loop.
    std::string out(deflateBound(&zs, uLong(data.size())) + 16, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// `size` bytes that end in a run of `run` repeated bytes: the stream's last
// symbols are matches of up to 258 bytes each, so when the output buffer fills
// inside the last one, zlib may already have taken every input byte and still
// hold the rest of the match.
std::string EndsInARun(size_t size, size_t run) {
    std::string s(size, 'a');
    // Written as i + run < size because size - run would wrap when the run is longer than the
    // whole; then all bytes stay 'a'. With size 10 and run 4, bytes 0 to 5 are overwritten and 6
    // to 9 are the run.
    for (size_t i = 0; i + run < size; ++i) {
        s[i] = char(i * 7919 % 251);
    }
    return s;
}

// The ends of streams around the decoder's output boundaries (the first, the
// second and the sixteenth, 2 MiB), with runs whose lengths put the last match
// at every bit alignment: the stream's last bytes must come out whatever input
// was left when the output filled.
TEST_F(DecoderTest, InflateKeepsTheStreamsLastBytesAtEveryOutputBoundary) {
    for (const size_t pieces : {1, 2, 16}) {
        for (const int delta : {-1, 0, 1, 2, 5, 100, 257}) {
            for (size_t alignment = 0; alignment < 8; ++alignment) {
                // size_t(-1) wraps, and the addition wraps back, so delta -1 gives one byte less
                // than the boundary.
                const size_t size = pieces * kDecodeChunk + size_t(delta);
                // Runs go from 1000 to 2806 bytes, each step longer by one match of the greatest
                // length, 258.
                const size_t run = 1000 + 258 * alignment;
                SCOPED_TRACE(::testing::Message() << "size " << size << ", run " << run);
                const std::string content = EndsInARun(size, run);
                const std::string packed = DeflateFixed(content);
                Source(packed);
                WriteBudget budget(packed.size());
                // With no file behind the sink, the byte count and CRC are the evidence: a lost
                // final match shows up as a short Written().
                OutputSink sink(-1, OutputSink::kUnlimited, &budget);
                const InflateResult r =
                    InflateRange(in_.Get(), 0, packed.size(), packed.size(), sink);
                EXPECT_EQ(sink.Written(), content.size());
                EXPECT_EQ(sink.Crc(), testing::Crc(content));
                EXPECT_TRUE(r.streamEnded);
            }
        }
    }
}

TEST_F(DecoderTest, TruncatedAndCorruptStreamsKeepTheirDecodedPrefix) {
    const std::string content = Text(200000);
    const std::string packed = Deflate(content);
    for (const size_t cut : {size_t(1), packed.size() / 3, packed.size() * 2 / 3}) {
        SCOPED_TRACE(cut);
        Source(packed.substr(0, cut));
        WriteBudget budget(1 << 20);
        OutputSink sink(out_.Get(), content.size(), &budget);
        // The range still claims the full packed size, as an intact header would, while the source
        // size is that of the cut file.
        EXPECT_FALSE(InflateRange(in_.Get(), 0, packed.size(), source_.size(), sink).streamEnded);
        const std::string got = Output();
        // The prefix may be empty, as it can be after a cut to one byte; the next check then
        // compares two empty strings.
        EXPECT_LT(got.size(), content.size());
        EXPECT_EQ(got, content.substr(0, got.size())) << "only genuine decoded bytes, no garbage";
    }
    std::string corrupt = packed;
    // XOR with a nonzero mask changes a byte whatever its value was, so both bytes are sure to
    // differ.
    corrupt[packed.size() / 2] ^= 0x5A;
    corrupt[packed.size() / 2 + 1] ^= 0xFF;
    Source(corrupt);
    WriteBudget budget(1 << 20);
    OutputSink sink(out_.Get(), content.size(), &budget);
    // The result is ignored because damaged deflate can go on decoding to wrong bytes for a while
    // before an error shows, or end by chance.
    InflateRange(in_.Get(), 0, corrupt.size(), source_.size(), sink);
    EXPECT_GT(Output().size(), 1000u) << "the part before the damage survives";
}

TEST_F(DecoderTest, SinkCutsAtLimitAndAtBudget) {
    const std::string content = Text(100000);
    Source(Deflate(content));
    {
        WriteBudget budget(1 << 20);
        OutputSink sink(out_.Get(), 777, &budget);
        InflateRange(in_.Get(), 0, source_.size(), source_.size(), sink);
        EXPECT_EQ(Output(), content.substr(0, 777));
        // A fresh budget supplies the starting amount, which need not equal the number passed in.
        // The difference of 777 shows that bytes cut off by the limit are not charged.
        EXPECT_EQ(budget.Remaining(), WriteBudget(1 << 20).Remaining() - 777);
    }
}

TEST_F(DecoderTest, BombStopsAtBudgetWithoutDecodingTheRest) {
    Source(Deflate(std::string(64 << 20, '\0'), 9));  // about 64 KiB that inflate to 64 MiB
    WriteBudget budget(1000);                         // as for a 1000-byte source
    const uint64_t cap = budget.Remaining();
    // If the budget covered all 64 MiB, the checks below would prove nothing.
    ASSERT_LT(cap, uint64_t(64 << 20));
    OutputSink sink(-1, OutputSink::kUnlimited, &budget);
    const InflateResult r = InflateRange(in_.Get(), 0, UINT64_MAX, source_.size(), sink);
    // Equal to the byte: the piece that crosses the budget is cut, not dropped whole.
    EXPECT_EQ(sink.Written(), cap);
    EXPECT_EQ(budget.Remaining(), 0u);
    EXPECT_FALSE(r.streamEnded) << "decoding stops as soon as the budget is spent";
}

// 16 bytes with the signature, 12 without: CRC, then packed and unpacked size, which are equal for
// stored data. Little-endian 0x08074b50 is "PK\7\x08".
std::string Descriptor(const std::string& data, bool signature) {
    std::string d;
    if (signature)
        PutLe32(d, 0x08074b50);
    PutLe32(d, testing::Crc(data));
    PutLe32(d, uint32_t(data.size()));
    PutLe32(d, uint32_t(data.size()));
    return d;
}

// 24 bytes with the signature, 20 without. Each 8-byte size is written as its low half and a zero
// high half.
std::string Zip64Descriptor(const std::string& data, bool signature = true) {
    std::string d;
    if (signature)
        PutLe32(d, 0x08074b50);
    PutLe32(d, testing::Crc(data));
    for (int k = 0; k < 2; ++k) {
        PutLe32(d, uint32_t(data.size()));
        PutLe32(d, 0);
    }
    return d;
}

struct StoredCase {
    const char* label;
    std::string bytes;    // data region, starting at offset 0
    uint64_t nextHeader;  // where the next local header stands
    // Length of the data in bytes, without its descriptor.
    uint64_t expected;
    bool writerKnown;  // a descriptor gave the writer's CRC
};
// GoogleTest finds this by argument lookup; otherwise it would print the parameter as raw bytes.
void PrintTo(const StoredCase& c, std::ostream* os) {
    *os << c.label;
}

// Holds both signatures, so a search that trusted a signature alone would end too early.
const std::string kData = "binary \x01\x02 data with PK\3\4 and PK\7\x08 inside, 45 bytes";

class StoredLength : public DecoderTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredLength, FindsTheDescriptorThatMatchesLengthAndCrc) {
    const StoredCase& c = GetParam();
    Source(c.bytes);
    SearchAllowance allowance{1 << 20};
    const StoredSpan span = FindStoredSpan(in_.Get(), 0, c.nextHeader, c.bytes.size(), &allowance);
    EXPECT_EQ(span.length, c.expected);
    EXPECT_EQ(span.descriptor.has_value(), c.writerKnown);
}

// Turns the 'a' of "binary" into 'A': the length stays, the CRC no longer matches.
std::string Damaged(std::string data) {
    data[3] ^= 0x20;
    return data;
}

// Puts a decoy after ten bytes: its sizes say 10, which is right there, but one CRC bit is flipped
// (d[4] follows the 4-byte signature). The true descriptor at the end covers the decoy too, so the
// expected length is everything but the last 16 bytes.
std::string WrongCrc() {
    std::string d = Descriptor(kData.substr(0, 10), true);
    d[4] ^= 1;
    return kData.substr(0, 10) + d + kData.substr(10) +
           Descriptor(kData.substr(0, 10) + d + kData.substr(10), true);
}

// In most rows nextHeader is the data size plus the descriptor's 12, 16, 20 or 24 bytes. A value
// of 1000 lies past the end of the bytes and stands for no header found. The 9 in one row is the
// length of "PK\3\4inner".
INSTANTIATE_TEST_SUITE_P(
    Table, StoredLength,
    ::testing::Values(
        StoredCase{"signed descriptor", kData + Descriptor(kData, true) + "PK\3\4",
                   kData.size() + 16, kData.size(), true},
        StoredCase{"descriptor without signature", kData + Descriptor(kData, false) + "PK\3\4",
                   kData.size() + 12, kData.size(), true},
        StoredCase{"zip64 descriptor", kData + Zip64Descriptor(kData), kData.size() + 24,
                   kData.size(), true},
        StoredCase{"zip64 descriptor without signature", kData + Zip64Descriptor(kData, false),
                   kData.size() + 20, kData.size(), true},
        StoredCase{"empty data", Descriptor("", true) + "PK\3\4", 16, 0, true},
        StoredCase{"sizes match but CRC does not: search goes on", WrongCrc(), 1000,
                   WrongCrc().size() - 16, true},
        StoredCase{"descriptor beyond a header inside the data",
                   kData + "PK\3\4inner" + Descriptor(kData + "PK\3\4inner", true), kData.size(),
                   kData.size() + 9, true},
        StoredCase{"damaged data: the descriptor right before the next header ends it",
                   Damaged(kData) + Descriptor(kData, true) + "PK\3\4", kData.size() + 16,
                   kData.size(), true},
        StoredCase{"no descriptor: runs to the next header", kData + "PK\3\4rest of file",
                   kData.size(), kData.size(), false},
        StoredCase{"no descriptor, no header: runs to the end", kData, 1000, kData.size(), false}));

TEST_F(DecoderTest, SearchPastNextHeaderStopsWhenAllowanceIsSpent) {
    const std::string bytes = kData + "PK\3\4inner" + Descriptor(kData + "PK\3\4inner", true);
    Source(bytes);
    // The same bytes give kData.size() + 9 in the table above, where the allowance is 1 MiB. With
    // none, the search falls back to the next header.
    SearchAllowance none{0};
    EXPECT_EQ(FindStoredSpan(in_.Get(), 0, kData.size(), bytes.size(), &none).length, kData.size());
}

TEST_F(DecoderTest, CopyStopsAtEndOfSource) {
    Source("0123456789");
    WriteBudget budget(10);
    OutputSink sink(out_.Get(), OutputSink::kUnlimited, &budget);
    // The range asks for far more than the ten bytes hold, so only the six from offset 4 on are
    // copied.
    CopyRange(in_.Get(), 4, 1000, source_.size(), sink);
    EXPECT_EQ(Output(), "456789");
}

}  // namespace
}  // namespace plexarc
