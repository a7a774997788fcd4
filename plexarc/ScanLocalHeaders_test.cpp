// ScanLocalHeaders_test.cpp -- which local headers the walk finds, and which it must not
#include "ScanLocalHeaders.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "platform/Files.h"
#include "platform/testing/ScratchFolder.h"
#include "testing/ZipBytes.h"

namespace plexarc {
namespace {

using testing::ZipBytes;

// Runs the real scanner on a scratch file holding exactly these bytes. No directory offset is
// passed, so the first end of central directory signature the walk examines ends it, even one
// inside an embedded package. `fd` is declared after `dir` and is therefore destroyed before it.
std::vector<LocalEntry> Scan(const std::string& bytes) {
    platform::testing::ScratchFolder dir;
    const std::string path = dir / "source";
    EXPECT_TRUE(platform::WriteWholeFile(path, bytes));
    const platform::UniqueFd fd = platform::OpenRegularFile(path);
    return ScanLocalHeaders(fd.Get(), int64_t(bytes.size()));
}

// Keeps file order, duplicates and empty names, so comparing the result with a list checks the
// order and number of entries as well as the names.
std::vector<std::string> Names(const std::vector<LocalEntry>& entries) {
    std::vector<std::string> names;
    for (const LocalEntry& e : entries) {
        names.push_back(e.header.name);
    }
    return names;
}

// The walk exactly as described (streamed stored entries aside, which these
// inputs do not hold), one byte at a time over memory, to hold the
// block-reading scanner to the same windows and the same entries.
std::vector<std::pair<uint64_t, std::string>> ReferenceWalk(const std::string& s) {
    std::vector<std::pair<uint64_t, std::string>> found;
    const uint64_t size = s.size();
    if (size <= 4) {
        return found;
    }
    // Bytes past the end read as zero, as in the scanner's ReadZeroFilled. The unsigned return
    // type matters: a char of 0x80 or more would otherwise sign-extend and spoil the value built
    // up in `le`.
    auto byteAt = [&](uint64_t i) -> unsigned char { return i < size ? s[i] : 0; };
    // Starts at the highest address and shifts down, which gives the little-endian value: the
    // bytes 50 4B 03 04 ("PK\3\4") become 0x04034b50.
    auto le = [&](uint64_t i, int n) {
        uint64_t v = 0;
        for (int k = n - 1; k >= 0; --k)
            v = v << 8 | byteAt(i + k);
        return v;
    };
    // The loop has no condition of its own. The size test above covers p = 0, and the test at the
    // bottom lets a new p in only when a byte follows its window.
    for (uint64_t p = 0;;) {
        const uint64_t window = le(p, 4);
        // For a window that is no header this makes the step below p + 4 - 3 = p + 1, the next
        // byte.
        uint64_t stands = p + 4;
        if (window == 0x04034b50) {
            // Offsets here count from the signature, while ReadEntry counts from the byte after
            // it, so each is 4 higher: the name length at 26 here is `fixed + 22` there. Sizes are
            // plain 32-bit values, with no ZIP64 lookup.
            const uint64_t nameLength = le(p + 26, 2), extra = le(p + 28, 2), csize = le(p + 18, 4);
            std::string name;
            // The name is cut at its first zero byte, but the walk still moves past all
            // `nameLength` bytes: "ab\0cd.xml" is recorded as "ab" and skipped as 9 bytes.
            for (uint64_t i = 0; i < nameLength && byteAt(p + 30 + i) != 0; ++i)
                name += char(byteAt(p + 30 + i));
            stands = p + 30 + nameLength;
            if (name.find("docx") != std::string::npos || name.find("pptx") != std::string::npos ||
                name.find("xlsx") != std::string::npos) {
                stands += extra + csize;
            }
            // Recorded before anything is known about the data, so a header counts as an entry
            // whether or not its span can be proven.
            found.emplace_back(p, name);
            const uint64_t method = le(p + 8, 2), usize = le(p + 22, 4), crc = le(p + 14, 4);
            const uint64_t data = p + 30 + nameLength + extra, end = data + csize;
            const uint64_t next = le(end, 4);
            // The last alternative is a data descriptor without its signature. It counts only when
            // flag bit 3 is set and the CRC and both 4-byte sizes repeat the header's, at `end`,
            // `end + 4` and `end + 8`.
            const bool recordFollows = end == size || next == 0x04034b50 || next == 0x08074b50 ||
                                       next == 0x02014b50 || next == 0x06054b50 ||
                                       next == 0x06064b50 ||
                                       ((le(p + 6, 2) & 8) && next == crc &&
                                        le(end + 4, 4) == csize && le(end + 8, 4) == usize);
            // The first test is true only while the keyword skip has not moved the walk. `end <=
            // size` has to come before the CRC, since crc32 reads straight from the string and not
            // through `byteAt`. The CRC is tried last, and only when both sizes agree, as stored
            // data has the same length either way.
            if (stands == p + 30 + nameLength && method == 0 && csize != 0 && end <= size &&
                (recordFollows ||
                 (csize == usize &&
                  crc32(0, reinterpret_cast<const Bytef*>(s.data() + data), uInt(csize)) == crc))) {
                stands = end;  // stored data proven whole by what follows it or by its CRC
            }
        }
        // Stepping back 3 bytes means a signature that begins in the last 3 bytes passed over is
        // still examined. With a header at 0, a 5-byte name and 10 proven data bytes, `stands` is
        // 45 and the next window is at 42. Since `stands` is at least p + 4, q is always past p
        // and the loop moves on.
        const uint64_t q = stands - 3;
        if (q + 4 >= size || window == 0x06054b50) {
            return found;
        }
        p = q;
    }
}

// The directory repeats every name, but its headers carry a different signature, so each name must
// come out once. The entries are deflated (method 8), which rules out the stored-data proof: the
// walk passes through their data byte by byte.
TEST(ScanLocalHeaders, SoundPackageGivesOneEntryPerLocalHeaderAndNoneFromDirectory) {
    ZipBytes zip;
    zip.File("[Content_Types].xml", "<Types/>").File("_rels/.rels", "<Relationships/>");
    zip.File("ppt/presentation.xml", std::string(5000, 'p'));
    const auto entries = Scan(zip.Bytes());
    EXPECT_EQ(Names(entries), (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels",
                                                        "ppt/presentation.xml"}));
    EXPECT_EQ(entries[0].offset, 0u);
    EXPECT_EQ(entries[2].header.uncompressedSize, 5000u);
    EXPECT_EQ(entries[2].header.compressionMethod, 8);
}

// One row of the table below. `bytes` is a std::string because many rows hold zero bytes; literals
// that contain one need an explicit length or an appended std::string(n, '\0').
struct SmallCase {
    const char* label;
    std::string bytes;
    std::vector<std::string> names;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SmallCase. A failing case then shows its label instead of a dump of its bytes.
void PrintTo(const SmallCase& c, std::ostream* os) {
    *os << c.label;
}

// Concatenates the values as 4 little-endian bytes each, so {1, 30} gives 01 00 00 00 1E 00 00 00.
// The table uses it to lay down a descriptor that has no signature.
std::string Le32s(std::initializer_list<uint32_t> values) {
    std::string out;
    for (const uint32_t v : values) {
        testing::PutLe32(out, v);
    }
    return out;
}

class ScanSmall : public ::testing::TestWithParam<SmallCase> {};

// Compares whole lists, so a surplus name fails a case just as a lost one does.
TEST_P(ScanSmall, FindsExactlyTheseNames) {
    EXPECT_EQ(Names(Scan(GetParam().bytes)), GetParam().names);
}

// An inner "PK\3\4" plus 26 zero bytes is a complete header with an empty name, so a leak shows up
// as "". The unproven rows declare a size that misses the next record: 34 bytes declared as 36, or
// 4 as 5, which puts the end inside that record, and the bad CRC rules out the other proof. In the
// unsigned descriptor row the CRC is the true one with its lowest bit flipped, to equal the
// header's bad CRC, and 30 is the data's length, 4 + 26.
INSTANTIATE_TEST_SUITE_P(
    Table, ScanSmall,
    ::testing::Values(
        SmallCase{"empty file", "", {}},
        SmallCase{"signature alone, 4 bytes", std::string("PK\3\4", 4), {}},
        SmallCase{"signature and one byte: empty name", std::string("PK\3\4x", 5), {""}},
        SmallCase{"plain text", "this is not a package, just words PK words", {}},
        SmallCase{"leading garbage skipped",
                  "garbage" + ZipBytes().File("a.xml", "<a/>").Bytes(),
                  {"a.xml"}},
        SmallCase{"no directory, no end record",
                  ZipBytes().File("a.xml", "1").File("b.xml", "2").Bytes(ZipBytes::kNoDirectory),
                  {"a.xml", "b.xml"}},
        SmallCase{"garbage directory",
                  ZipBytes().File("a.xml", "1").File("b.xml", "2").Bytes(ZipBytes::kNoDirectory) +
                      std::string(64, '\xEE'),
                  {"a.xml", "b.xml"}},
        SmallCase{"name ends at zero byte",
                  ZipBytes().File(std::string("ab\0cd.xml", 9), "x").Bytes(),
                  {"ab"}},
        SmallCase{"signature inside unproven stored data is an entry of its own",
                  ZipBytes()
                      .File("a.bin", "12PK\3\4" + std::string(26, '\0') + "34")
                      .Stored()
                      .BadCrc()
                      .DeclareSizes(36, 36)
                      .Bytes(),
                  {"a.bin", ""}},
        SmallCase{"end record inside unproven stored data ends the scan",
                  ZipBytes()
                      .File("a.bin", "PK\5\6")
                      .Stored()
                      .BadCrc()
                      .DeclareSizes(5, 5)
                      .File("b.xml", "b")
                      .Bytes(),
                  {"a.bin"}},
        SmallCase{"stored data followed by a local header is skipped whatever its CRC",
                  ZipBytes().File("a.bin", "PK\5\6").Stored().BadCrc().File("b.xml", "b").Bytes(),
                  {"a.bin", "b.xml"}},
        SmallCase{"stored data followed by the central directory is skipped whatever its CRC",
                  ZipBytes()
                      .File("b.xml", "b")
                      .File("a.bin", "PK\3\4" + std::string(26, '\0') + "PK\5\6")
                      .Stored()
                      .BadCrc()
                      .Bytes(),
                  {"b.xml", "a.bin"}},
        SmallCase{"stored data ending the file is skipped whatever its CRC",
                  ZipBytes()
                      .File("a.bin", "PK\3\4" + std::string(26, '\0') + "PK\5\6")
                      .Stored()
                      .BadCrc()
                      .Bytes(ZipBytes::kNoDirectory),
                  {"a.bin"}},
        SmallCase{
            "stored data followed by its unsigned descriptor is skipped whatever its CRC",
            ZipBytes()
                .File("a.bin", "PK\3\4" + std::string(26, '\0'))
                .Stored()
                .BadCrc()
                .Flags(0x0008)
                .Raw(Le32s({testing::Crc("PK\3\4" + std::string(26, '\0')) ^ 1, 30, 30}))
                .Raw("junk after")
                .Bytes(ZipBytes::kNoDirectory),
            {"a.bin"}},
        SmallCase{"signature inside deflated data is an entry of its own",
                  ZipBytes().File("a.bin", "x").Data("PK\3\4" + std::string(26, '\0')).Bytes(),
                  {"a.bin", ""}},
        SmallCase{
            "stored data proven by its CRC is skipped whole",
            ZipBytes()
                .File("a.bin", "PK\3\4" + std::string(26, '\0') + "PK\5\6")
                .Stored()
                .File("b.xml", "b")
                .Bytes(),
            {"a.bin", "b.xml"}},
        SmallCase{
            "streamed stored data proven by its descriptor is skipped whole",
            ZipBytes()
                .File("a.bin", "PK\3\4" + std::string(26, '\0') + "PK\5\6")
                .Stored()
                .WithDescriptor()
                .File("b.xml", "b")
                .Bytes(),
            {"a.bin", "b.xml"}}));

// A header needs only its signature and one more byte within the file to be listed; whatever is
// cut off reads as zero.
TEST(ScanLocalHeaders, CutInsideLastEntryStillListsIt) {
    const std::string whole = ZipBytes()
                                  .File("a.xml", std::string(300, 'a'))
                                  .File("b.xml", std::string(3000, 'b'))
                                  .Bytes();
    // Searching from 10 passes over the first header's own signature at offset 0.
    const size_t bOffset = whole.find("PK\3\4", 10);
    // 40 bytes hold the 30 fixed ones, the 5 of "b.xml" and 5 of its data. The cut at 10 further
    // down keeps the signature and 6 field bytes, so the name length reads as 0.
    EXPECT_EQ(Names(Scan(whole.substr(0, bOffset + 40))),
              (std::vector<std::string>{"a.xml", "b.xml"}));
    // Cut inside the second header's fixed fields: recorded with zeros beyond the end.
    const auto entries = Scan(whole.substr(0, bOffset + 10));
    // Asserted rather than expected, because the next line indexes the second entry.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].header.nameLength, 0);
}

// A complete package with two headers, a directory and an end record of its own. If the walk
// enters it, both names leak into the result and its end record stops the scan before the outer
// entries behind it.
std::string InnerWorkbook() {
    return ZipBytes()
        .File("xl/workbook.xml", "<workbook/>")
        .File("[Content_Types].xml", "<T/>")
        .Bytes();
}

// The name contains "xlsx", so ReadEntry jumps by the header's declared size alone, without
// looking at the CRC or at what follows the data.
TEST(ScanLocalHeaders, StoredEmbeddedPackageIsOneEntry) {
    ZipBytes zip;
    zip.File("ppt/slides/slide1.xml", "<s/>");
    zip.File("ppt/embeddings/Microsoft_Excel_Worksheet1.xlsx", InnerWorkbook()).Stored();
    zip.File("ppt/slides/slide2.xml", "<s2/>");
    EXPECT_EQ(Names(Scan(zip.Bytes())),
              (std::vector<std::string>{"ppt/slides/slide1.xml",
                                        "ppt/embeddings/Microsoft_Excel_Worksheet1.xlsx",
                                        "ppt/slides/slide2.xml"}));
}

// None of these names passes the keyword test, which is case-sensitive, so "XLSX" misses too. The
// skip comes from ProvenStoredLength instead, where the slide2 header right behind the data
// already settles the span before a CRC is computed.
TEST(ScanLocalHeaders, EmbeddedPackageUnderAnyNameIsOneEntryWhenItsCrcHolds) {
    for (const char* name :
         {"ppt/embeddings/Book1.XLSX", "ppt/embeddings/Book1.xlsm", "ppt/embeddings/a.zip"}) {
        SCOPED_TRACE(name);
        ZipBytes zip;
        zip.File("ppt/slides/slide1.xml", "<s/>");
        zip.File(name, InnerWorkbook()).Stored();
        zip.File("ppt/slides/slide2.xml", "<s2/>");
        EXPECT_EQ(Names(Scan(zip.Bytes())), (std::vector<std::string>{"ppt/slides/slide1.xml", name,
                                                                      "ppt/slides/slide2.xml"}));
    }
}

// The name matches a keyword, but the header leaves the size 0, and a jump by 0 would land on the
// inner package's first header. ReadEntry therefore passes over the keyword skip, and
// FindStoredDescriptor supplies the length.
TEST(ScanLocalHeaders, StreamedEmbeddedPackageIsOneEntry) {
    ZipBytes zip;
    zip.File("ppt/slides/slide1.xml", "<s/>").WithDescriptor();
    zip.File("ppt/embeddings/Book1.xlsx", InnerWorkbook()).Stored().WithDescriptor();
    zip.File("docProps/app.xml", "<outer/>").WithDescriptor();
    EXPECT_EQ(Names(Scan(zip.Bytes())),
              (std::vector<std::string>{"ppt/slides/slide1.xml", "ppt/embeddings/Book1.xlsx",
                                        "docProps/app.xml"}));
}

// With the CRC wrong, the span rests on RecordFollows alone: the declared size is right, so the
// slide2 signature stands exactly at its end.
TEST(ScanLocalHeaders, DamagedEmbeddedPackageIsOneEntryWhenWhatFollowsProvesItsSpan) {
    for (const char* name : {"ppt/embeddings/Book1.xlsm", "ppt/embeddings/oleObject1.bin"}) {
        SCOPED_TRACE(name);
        ZipBytes zip;
        zip.File("ppt/slides/slide1.xml", "<s/>");
        zip.File(name, InnerWorkbook()).Stored().BadCrc();
        zip.File("ppt/slides/slide2.xml", "<s2/>");
        EXPECT_EQ(Names(Scan(zip.Bytes())), (std::vector<std::string>{"ppt/slides/slide1.xml", name,
                                                                      "ppt/slides/slide2.xml"}));
    }
}

// One byte too many puts the declared end on the "K" of the next header's "PK", so no record
// follows, and the CRC fails as well. The walk then goes through the inner package, lists its two
// headers and stops at its end record, which is why slide2 is missing from the expected names.
TEST(ScanLocalHeaders, EmbeddedPackageWhoseSizeLeadsNowhereLeaksItsHeadersAndEndsTheScan) {
    const uint32_t wrongSize = uint32_t(InnerWorkbook().size() + 1);
    ZipBytes zip;
    zip.File("ppt/slides/slide1.xml", "<s/>");
    zip.File("ppt/embeddings/Book1.xlsm", InnerWorkbook())
        .Stored()
        .BadCrc()
        .DeclareSizes(wrongSize, wrongSize);
    zip.File("ppt/slides/slide2.xml", "<s2/>");
    EXPECT_EQ(Names(Scan(zip.Bytes())),
              (std::vector<std::string>{"ppt/slides/slide1.xml", "ppt/embeddings/Book1.xlsm",
                                        "xl/workbook.xml", "[Content_Types].xml"}));
}

// ZIP64 sizes reach 2^64 - 1: a size that would carry the walk past the end
// of the file, or round it back before the header, ends the walk instead.
TEST(ScanLocalHeaders, Zip64SizeNearTwoToTheSixtyFourEndsTheWalk) {
    // UINT64_MAX - 40 is the value that would wrap: added to a data start of 100 it gives 59,
    // before the header. 2^63 does not wrap but would be negative as a signed offset. ReadEntry
    // compares the size with the bytes left instead of adding, and returns the file size, which
    // ends the walk.
    for (const uint64_t size : {UINT64_MAX, UINT64_MAX - 40, uint64_t(1) << 63}) {
        SCOPED_TRACE(size);
        ZipBytes zip;
        zip.File("ppt/slides/slide1.xml", "<s/>");
        // The 32-bit sizes are saturated so that the real ones are read from the ZIP64 extra
        // field.
        zip.File("ppt/embeddings/Book1.xlsx", "PK\3\4 embedded")
            .Stored()
            .DeclareSizes(0xFFFFFFFF, 0xFFFFFFFF)
            .Extra(testing::Zip64Extra({size, size}));
        zip.File("ppt/slides/slide2.xml", "<s2/>");
        const auto entries = Scan(zip.Bytes());
        ASSERT_EQ(Names(entries),
                  (std::vector<std::string>{"ppt/slides/slide1.xml", "ppt/embeddings/Book1.xlsx"}));
        // Only the walk is bounded; the entry keeps the impossible size as declared, so users of
        // the list must check it against the file themselves.
        EXPECT_EQ(entries[1].header.compressedSize, size);
    }
}

// The scan does not write sizes from a descriptor back into the header, so a streamed entry is
// told by its flag and a size of 0.
TEST(ScanLocalHeaders, DescriptorEntryIsListedWithSizeZero) {
    ZipBytes zip;
    zip.File("a.xml", std::string(1000, 'a')).WithDescriptor();
    zip.File("b.xml", "b");
    const auto entries = Scan(zip.Bytes());
    ASSERT_EQ(Names(entries), (std::vector<std::string>{"a.xml", "b.xml"}));
    EXPECT_EQ(entries[0].header.compressedSize, 0u);
    EXPECT_EQ(entries[0].header.flags & kFlagDataDescriptor, kFlagDataDescriptor);
}

// Linux counts in `rchar` the bytes that read calls return, including those served from the page
// cache, so repeated reads of the same range add up. The count is for the whole process, so only a
// difference between two calls is useful. Gives 0 when the line is not found.
uint64_t BytesReadSoFar() {
    std::ifstream io("/proc/self/io");
    std::string key;
    uint64_t value = 0;
    while (io >> key >> value) {
        if (key == "rchar:")
            return value;
    }
    return 0;
}

// Thousands of stored headers, each declaring the rest of the file as its data
// (with a wrong CRC): proving them must not read the file once per header.
TEST(ScanLocalHeaders, ProvingStoredEntriesReadsABoundedAmount) {
    ZipBytes zip;
    for (int i = 0; i < 3000; ++i) {
        zip.File("s" + std::to_string(i) + ".bin", std::string(300, 'x')).Stored().BadCrc();
    }
    std::string bytes = zip.Bytes(ZipBytes::kNoDirectory);
    // The sizes are patched after the package is built, because the rest of the file is known only
    // once all entries are in place. The 'x' data holds no signature that this search could
    // mistake for a header.
    for (size_t at = bytes.find("PK\3\4"); at != std::string::npos;
         at = bytes.find("PK\3\4", at + 1)) {
        const size_t nameLength = uint8_t(bytes[at + 26]) | uint8_t(bytes[at + 27]) << 8;
        // One byte short of the end, so that nothing after the data proves it.
        const uint32_t rest = uint32_t(bytes.size() - 1 - (at + 30 + nameLength));
        // Both sizes get the same value, since ProvenStoredLength gives up before the CRC when
        // they differ, and then the reads this test measures would not happen.
        for (int k = 0; k < 4; ++k)
            bytes[at + 18 + k] = bytes[at + 22 + k] = char(rest >> (8 * k));
    }
    const uint64_t before = BytesReadSoFar();
    EXPECT_EQ(Scan(bytes).size(), 3000u);
    const uint64_t read = BytesReadSoFar() - before;
    // The file is about 1 MB, so the limit is near 38 MB. One CRC pass per header would read about
    // 0.5 MB on average, or some 1.5 GB for 3000 of them. The scanner's allowance of twice the
    // size plus 16 MiB fits under the limit, with room for its block reads.
    EXPECT_LT(read, 4 * bytes.size() + (32u << 20))
        << "read " << read << " bytes for a file of " << bytes.size();
}

// Signatures placed on and around the scanner's block boundaries, and dense
// random files full of signature fragments, must give what the byte-by-byte
// walk gives.
TEST(ScanLocalHeaders, BlockReadingMatchesTheByteWalk) {
    // One stored entry of 37 bytes: 30 fixed, 5 of name and 2 of data. The other piece has "pptx"
    // in its name, so between them they cover the proof and the keyword skip.
    const std::string header =
        ZipBytes().File("x.xml", "xy").Stored().Bytes(ZipBytes::kNoDirectory);
    const std::string embedded =
        ZipBytes().File("e.pptx", InnerWorkbook()).Stored().Bytes(ZipBytes::kNoDirectory);
    // Repeats the scanner's kBlockSize, which is private to its source file. The offsets below are
    // built around it, so the two values have to change together.
    constexpr size_t kBlock = 1 << 20;
    // The fixed seed makes every run produce the same files, so a reported round number is enough
    // to repeat a failure.
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        std::string bytes(kBlock * 2 + 100, '\0');
        // With 8 byte values, a given 4-byte signature turns up about once in 8^4 = 4096
        // positions, so headers with random fields and end records both occur, along with many
        // partial signatures.
        for (char& c : bytes)
            c = "PK\3\4\5\6ab"[random() % 8];
        // Even k aims at the first block boundary and odd k at the second, from 40 bytes before it
        // to 39 after. The embedded package comes at k = 0 and k = 3, once for each. Later pieces
        // may overwrite parts of earlier ones, which leaves cut headers and loose inner records.
        for (int k = 0; k < 6; ++k) {
            const size_t at = kBlock * (1 + k % 2) - 40 + random() % 80;
            const std::string& piece = (k % 3 == 0) ? embedded : header;
            // A piece that reaches past the end makes the string longer, as replace clamps only
            // the count it removes.
            bytes.replace(at, piece.size(), piece);
        }
        if (round % 4 == 0) {
            // Rounds 0, 4, ... 36 put an end record at kBlock + 2 down to kBlock - 7, one byte
            // earlier each time, so some of them straddle the boundary. It is written last so that
            // no piece covers it.
            bytes.replace(kBlock + 2 - round / 4, 4, std::string("PK\5\6", 4));
        }
        std::vector<std::pair<uint64_t, std::string>> got;
        for (const LocalEntry& e : Scan(bytes)) {
            got.emplace_back(e.offset, e.header.name);
        }
        // Compares offsets as well as names, since the random headers can yield equal or empty
        // names at different places. The other header fields are not compared.
        ASSERT_EQ(got, ReferenceWalk(bytes)) << "round " << round;
    }
}

}  // namespace
}  // namespace plexarc
