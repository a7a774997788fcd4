// Zip64RoundTrip_test.cpp -- entries past 4 GiB, and of exactly 4 GiB - 1, come back and are packed
// with ZIP64 records (real sizes: each test skips itself when the disk lacks the room)
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <zip.h>

#include <vector>

#include "CentralDirectory.h"
#include "LocalHeader.h"
#include "PackPackage.h"
#include "Zip64Field.h"
#include "testing/SalvageFixture.h"
#include "testing/ZipBytes.h"

namespace plexarc {
namespace {

using testing::PutLe16;
using testing::PutLe32;
using testing::PutLe64;

// Takes entries at and past the 32-bit size limit through salvage and packing, then reads the
// packed archive back with ReadCentralDirectory and with libzip. The first test writes a ZIP by
// hand, ZIP64 records included, salvages it and packs what came out; the second packs a list of
// files directly. The big inputs are holes in sparse files, and their CRC is combined from one
// block's instead of being read. Each test compares the scratch folder's free space with its need
// before it creates anything.
constexpr uint64_t kGiB = uint64_t(1) << 30;

// Counts the blocks open to unprivileged users, in units of f_frsize, widened before the product
// can overflow. A failed call gives 0, so the tests skip instead of failing.
uint64_t FreeBytes(const std::string& folder) {
    struct statvfs fs {};
    return ::statvfs(folder.c_str(), &fs) == 0 ? uint64_t(fs.f_bavail) * fs.f_frsize : 0;
}

// CRC-32 of `length` zero bytes, without reading them.
uint32_t CrcOfZeros(uint64_t length) {
    // The vector's constructor zeroes the block.
    const std::vector<unsigned char> block(1 << 20);
    const uLong blockCrc = crc32(0, block.data(), uInt(block.size()));
    uLong crc = crc32(0, Z_NULL, 0);
    // Each round appends a 1 MiB block of zeros by arithmetic on the CRCs alone. For 0xFFFFFFFF
    // bytes that makes 4095 rounds, and the 1,048,575 bytes left over are then run through crc32
    // directly.
    for (; length >= block.size(); length -= block.size()) {
        crc = crc32_combine(crc, blockCrc, z_off_t(block.size()));
    }
    return uint32_t(crc32(crc, block.data(), uInt(length)));
}

// A local header with its sizes in a ZIP64 field; the central header that
// goes with it is appended to `directory`.
std::string Zip64Header(const std::string& name, uint16_t method, uint32_t crc, uint64_t size,
                        uint64_t compressed, uint64_t offset, std::string* directory) {
    std::string out;
    PutLe32(out, 0x04034b50);
    PutLe16(out, 45);
    PutLe16(out, 0);
    PutLe16(out, method);
    PutLe32(out, 0);  // time, date
    PutLe32(out, crc);
    // Both sizes are saturated whatever their real value, so even an entry of a few bytes can be
    // read only through its ZIP64 field.
    PutLe32(out, 0xFFFFFFFF);
    PutLe32(out, 0xFFFFFFFF);
    PutLe16(out, uint32_t(name.size()));
    // A field header of 4 bytes and two values of 8.
    PutLe16(out, 20);
    out += name + testing::Zip64Extra({size, compressed});
    PutLe32(*directory, 0x02014b50);
    PutLe16(*directory, 45);
    PutLe16(*directory, 45);
    PutLe16(*directory, 0);
    PutLe16(*directory, method);
    PutLe32(*directory, 0);
    PutLe32(*directory, crc);
    PutLe32(*directory, 0xFFFFFFFF);
    PutLe32(*directory, 0xFFFFFFFF);
    PutLe16(*directory, uint32_t(name.size()));
    // 4 bytes and three values of 8, as the central field also holds the offset.
    PutLe16(*directory, 28);
    PutLe32(*directory, 0);  // comment length, disk
    PutLe16(*directory, 0);
    PutLe32(*directory, 0);
    // The offset is saturated too, even when it is 0 as for the first entry.
    PutLe32(*directory, 0xFFFFFFFF);
    *directory += name + testing::Zip64Extra({size, compressed, offset});
    return out;
}

// Gives the ZIP64 end record, its locator and the classic end record, in that order. The text must
// directly follow the directory, because the locator's position is worked out from the directory's
// end.
std::string Zip64EndRecords(uint64_t entries, uint64_t size, uint64_t offset) {
    std::string out;
    PutLe32(out, 0x06064b50);
    // The record's size leaves out its signature and this field itself: 56 bytes less 12.
    PutLe64(out, 44);
    // Two 16-bit version fields in one write.
    PutLe32(out, 45 | 45 << 16);
    PutLe64(out, 0);
    PutLe64(out, entries);
    PutLe64(out, entries);
    PutLe64(out, size);
    PutLe64(out, offset);
    PutLe32(out, 0x07064b50);
    PutLe32(out, 0);
    PutLe64(out, offset + size);
    PutLe32(out, 1);
    PutLe32(out, 0x06054b50);
    PutLe32(out, 0);
    // Both 16-bit entry counts, saturated; the next write does the same for the 32-bit directory
    // size and offset, which sends readers to the ZIP64 record.
    PutLe32(out, 0xFFFFFFFF);
    PutLe64(out, 0xFFFFFFFFFFFFFFFF);
    PutLe16(out, 0);
    return out;
}

// A short write counts as failure. Writing beyond the file's end leaves a hole that reads as
// zeros.
bool WriteAt(int fd, const std::string& bytes, uint64_t offset) {
    return ::pwrite(fd, bytes.data(), bytes.size(), off_t(offset)) == ssize_t(bytes.size());
}

// The local header at `offset` of the archive at `path` carries both sizes in
// a ZIP64 field.
void ExpectLocalZip64Sizes(const std::string& path, uint64_t offset, uint64_t size,
                           uint64_t compressed) {
    const platform::UniqueFd fd = platform::OpenRegularFile(path);
    unsigned char fixed[30];
    ASSERT_EQ(platform::ReadAt(fd.Get(), fixed, sizeof fixed, int64_t(offset)), sizeof fixed);
    ASSERT_EQ(ReadLe32(fixed), kLocalHeaderSignature);
    EXPECT_EQ(ReadLe32(fixed + 18), kSaturated32);
    EXPECT_EQ(ReadLe32(fixed + 22), kSaturated32);
    // The extra block follows the name, whose length is at byte 26; its own length is at byte 28.
    std::string extra(ReadLe16(fixed + 28), '\0');
    ASSERT_EQ(platform::ReadAt(fd.Get(), extra.data(), extra.size(),
                               int64_t(offset + 30 + ReadLe16(fixed + 26))),
              extra.size());
    // The header stores the compressed size first, at 18, but the struct begins with the
    // uncompressed size, hence the crossed reads.
    Zip64Values values{ReadLe32(fixed + 22), ReadLe32(fixed + 18), 0};
    EXPECT_TRUE(ApplyZip64Field(extra, HeaderKind::kLocal, &values));
    EXPECT_EQ(extra.size(), 20u) << "a field of both sizes, and nothing else";
    EXPECT_EQ(values.uncompressedSize, size);
    EXPECT_EQ(values.compressedSize, compressed);
}

class Zip64RoundTrip : public testing::SalvageFixture {};

// A package of a part past 4 GiB (as a stored entry with ZIP64 sizes, a hole
// in a sparse file) and a part after it, past 4 GiB too: every part comes
// back whole, the big one not cut at 4 GiB, and is packed with ZIP64 sizes.
TEST_F(Zip64RoundTrip, PartPastFourGibComesBackWholeAndIsPackedAgain) {
    // Cut to 32 bits this would be just 64 MiB, so a lost high half cannot go unnoticed.
    const uint64_t size = 4 * kGiB + 64 * 1024 * 1024;
    if (FreeBytes(scratch_.Path()) < size + 2 * kGiB) {
        GTEST_SKIP() << "needs " << (size + 2 * kGiB) / kGiB << " GiB free in " << scratch_.Path();
    }
    const std::string types = "<Types/>", slide = "<p:sld/>";
    const uint32_t crc = CrcOfZeros(size);
    // Each Zip64Header call appends its central header here, so the calls must follow the order of
    // the entries, and the directory is complete only after the third.
    std::string directory;
    std::string head = Zip64Header("[Content_Types].xml", 0, testing::Crc(types), types.size(),
                                   types.size(), 0, &directory) +
                       types;
    const uint64_t bigAt = head.size();
    head += Zip64Header("ppt/media/big.bin", 0, crc, size, size, bigAt, &directory);
    // `head` ends with the big entry's local header; its data would fill the next `size` bytes,
    // and the slide's header starts after them.
    const uint64_t slideAt = head.size() + size;
    std::string tail = Zip64Header("ppt/slides/slide1.xml", 0, testing::Crc(slide), slide.size(),
                                   slide.size(), slideAt, &directory) +
                       slide;
    // Taken before the directory is added to `tail`, while its length still ends at the slide's
    // data.
    const uint64_t directoryAt = slideAt + tail.size();
    tail += directory + Zip64EndRecords(3, directory.size(), directoryAt);
    {
        platform::UniqueFd fd(::open(source_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600));
        // Nothing is written between the two pieces, so the big entry's data reads as zeros, which
        // is what the CRC was computed for.
        ASSERT_TRUE(WriteAt(fd.Get(), head, 0) && WriteAt(fd.Get(), tail, slideAt));
    }
    ASSERT_TRUE(SalvageFile(source_, dest_));
    EXPECT_EQ(
        RecordText(), "plexarc-salvage 2\nend found\n" + WholeLine("[Content_Types].xml", types) +
                          "whole " + std::to_string(size) + "/" + std::to_string(size) + " " +
                          [&] {
                              char hex[9];
                              std::snprintf(hex, sizeof hex, "%08x", unsigned(crc));
                              return std::string(hex);
                          }() +
                          " ppt/media/big.bin\n" + WholeLine("ppt/slides/slide1.xml", slide));
    EXPECT_EQ(Extracted("ppt/slides/slide1.xml"), slide);
    ::unlink(source_.c_str());

    const std::string output = scratch_ / "copy.pptx";
    ASSERT_TRUE(icompress(output.c_str()));
    const platform::UniqueFd packed = platform::OpenRegularFile(output);
    const CentralDirectory written =
        ReadCentralDirectory(packed.Get(), uint64_t(platform::FileSize(packed.Get()).value_or(0)));
    ASSERT_TRUE(written.found);
    ASSERT_EQ(written.entries.size(), 3u);
    EXPECT_EQ(written.entries[1].name, "ppt/media/big.bin");
    EXPECT_EQ(written.entries[1].uncompressedSize, size);
    EXPECT_EQ(written.entries[1].crc32, crc) << "the packer read every byte of it";
    ExpectLocalZip64Sizes(output, written.entries[1].localHeaderOffset, size,
                          written.entries[1].compressedSize);
    int error = 0;
    // ZIP_CHECKCONS makes libzip compare the local headers with the directory, so a disagreement
    // between them fails the open.
    zip_t* archive = zip_open(output.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    ASSERT_NE(archive, nullptr) << "libzip error " << error;
    zip_close(archive);
}

// libzip 1.7 leaves the ZIP64 field of a stored file of exactly 4 GiB - 1
// bytes empty, in its local header and in the directory, and readers refuse
// the archive; the entry packed after it lies past 4 GiB, where unzip would
// read its offset as a size unless its field holds every value.
TEST_F(Zip64RoundTrip, FileOfExactlyFourGibLessOneIsPackedWithComplete64BitFields) {
    // The largest 32-bit value is also the saturation mark, so a reader cannot tell this true size
    // from a pointer to the ZIP64 field.
    const uint64_t size = 0xFFFFFFFF;
    if (FreeBytes(scratch_.Path()) < size + kGiB) {
        GTEST_SKIP() << "needs " << (size + kGiB) / kGiB << " GiB free in " << scratch_.Path();
    }
    const std::string big = dest_ + "ppt/media/big.png", slide = dest_ + "slide1.xml";
    ASSERT_TRUE(platform::MakeFolder(dest_ + "ppt") && platform::MakeFolder(dest_ + "ppt/media"));
    {
        platform::UniqueFd fd(::open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600));
        ASSERT_EQ(::ftruncate(fd.Get(), off_t(size)), 0);  // zeros, and no disk used
    }
    ASSERT_TRUE(platform::WriteWholeFile(slide, "<p:sld/>"));
    // The big file comes first so that the slide's header lies beyond it; the indexes 0 and 1 used
    // below depend on this order.
    PackingList list;
    list.Append(u"ppt/media/big.png", platform::Utf8ToUtf16(big), ListedKind::kFile);
    list.Append(u"slide1.xml", platform::Utf8ToUtf16(slide), ListedKind::kFile);
    const std::string output = scratch_ / "copy.pptx";
    ASSERT_TRUE(PackPackage(output, list));

    const platform::UniqueFd packed = platform::OpenRegularFile(output);
    const CentralDirectory written =
        ReadCentralDirectory(packed.Get(), uint64_t(platform::FileSize(packed.Get()).value_or(0)));
    ASSERT_TRUE(written.found);
    ASSERT_EQ(written.entries.size(), 2u);
    EXPECT_EQ(written.entries[0].uncompressedSize, size);
    // Equal sizes show that the zeros were stored; deflate would have shrunk them.
    EXPECT_EQ(written.entries[0].compressedSize, size);
    EXPECT_EQ(written.entries[0].crc32, CrcOfZeros(size));
    // The first entry's local header and all its data come before this one, so the offset must
    // exceed `size`.
    EXPECT_GT(written.entries[1].localHeaderOffset, size) << "the offset from its ZIP64 field";
    for (const CentralEntry& entry : written.entries) {
        unsigned char fixed[46];
        ASSERT_EQ(platform::ReadAt(packed.Get(), fixed, sizeof fixed, int64_t(entry.headerOffset)),
                  sizeof fixed);
        // Byte 30 of a central header holds the extra block's length, and 28 is 4 + 3 * 8. The
        // slide must have the full field as well, though its sizes would fit in 32 bits.
        EXPECT_EQ(ReadLe16(fixed + 30), 28) << entry.name
                                            << ": a ZIP64 field of all three values, which "
                                               "unzip reads right after a size of 4 GiB - 1";
    }
    ExpectLocalZip64Sizes(output, written.entries[0].localHeaderOffset, size, size);
    int error = 0;
    zip_t* archive = zip_open(output.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    ASSERT_NE(archive, nullptr) << "libzip error " << error;
    // Opening the second entry makes libzip find it through its 64-bit offset.
    zip_file_t* file = zip_fopen_index(archive, 1, 0);
    ASSERT_NE(file, nullptr);
    // Zeroed and longer than the 8 bytes expected, so the text is terminated for the comparison.
    char text[16] = {};
    EXPECT_EQ(zip_fread(file, text, sizeof text), 8);
    EXPECT_STREQ(text, "<p:sld/>");
    zip_fclose(file);
    zip_close(archive);
}

}  // namespace
}  // namespace plexarc
