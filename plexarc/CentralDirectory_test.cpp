// CentralDirectory_test.cpp -- the end of a package is found only where it is whole
#include "CentralDirectory.h"

#include <gtest/gtest.h>

#include "platform/Files.h"
#include "platform/testing/ScratchFolder.h"
#include "testing/ZipBytes.h"

namespace plexarc {
namespace {

using testing::PutLe16;
using testing::PutLe32;
using testing::PutLe64;
using testing::ZipBytes;

// The file must hold exactly `bytes`, since their count is passed on as the source size. `fd` is
// declared after `dir`, so it closes before the folder's destructor runs.
CentralDirectory Read(const std::string& bytes) {
    platform::testing::ScratchFolder dir;
    EXPECT_TRUE(platform::WriteWholeFile(dir / "source", bytes));
    const platform::UniqueFd fd = platform::OpenRegularFile(dir / "source");
    return ReadCentralDirectory(fd.Get(), bytes.size());
}

ZipBytes ThreeParts() {
    ZipBytes zip;
    zip.File("[Content_Types].xml", "<Types/>");
    zip.File("ppt/media/image1.png", std::string(3000, '\x89')).Stored();
    zip.File("ppt/slides/slide1.xml", "<p:sld/>");
    return zip;
}

constexpr size_t kEndRecord = 22;

// The sound package with its end record replaced by a ZIP64 end record, its
// locator, and an end record whose fields all point there.
std::string WithZip64End(const std::string& sound) {
    const size_t end = sound.size() - kEndRecord;
    const uint32_t size = uint32_t(uint8_t(sound[end + 12]) | uint8_t(sound[end + 13]) << 8 |
                                   uint8_t(sound[end + 14]) << 16 | uint8_t(sound[end + 15]) << 24);
    // The directory ends where the end record begins, so its start follows from its size. This
    // holds only while `sound` has no comment, which the fixed 22-byte step back also needs.
    const uint64_t offset = end - size;
    const uint16_t entries = uint16_t(uint8_t(sound[end + 10]) | uint8_t(sound[end + 11]) << 8);
    std::string out = sound.substr(0, end);
    PutLe32(out, 0x06064b50);
    // The ZIP64 record's size field leaves out the signature and itself: 56 bytes in all, less 12,
    // is 44.
    PutLe64(out, 44);
    PutLe16(out, 45);
    PutLe16(out, 45);
    PutLe32(out, 0);
    PutLe32(out, 0);
    PutLe64(out, entries);
    PutLe64(out, entries);
    PutLe64(out, size);
    PutLe64(out, offset);
    PutLe32(out, 0x07064b50);
    PutLe32(out, 0);
    // The locator gives the ZIP64 record's place, which is where the old end record began, right
    // after the directory.
    PutLe64(out, end);
    PutLe32(out, 1);
    PutLe32(out, 0x06054b50);
    PutLe32(out, 0);
    // Entry counts, size and offset at their largest values send the reader to the ZIP64 record
    // for the real ones.
    PutLe16(out, 0xFFFF);
    PutLe16(out, 0xFFFF);
    PutLe32(out, 0xFFFFFFFF);
    PutLe32(out, 0xFFFFFFFF);
    PutLe16(out, 0);
    return out;
}

// The sound package with the end record's field at `at` (2 or 4 bytes) changed.
std::string EndFieldChanged(const std::string& sound, size_t at, int delta) {
    std::string out = sound;
    char& byte = out[sound.size() - kEndRecord + at];
    // Only the field's lowest byte changes, with no carry into the next: 0xFF plus 1 would give 0.
    // At 20, the comment length, a delta of 5 turns 0 into 5, which fits "hello".
    byte = char(uint8_t(byte) + delta);
    return out;
}

struct EndCase {
    const char* label;
    std::string bytes;
    bool found;
};
// GoogleTest calls this to print a parameter; without it, a failure would show the struct in a
// generic form instead of its label.
void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.label;
}

class EndOfPackage : public ::testing::TestWithParam<EndCase> {};

TEST_P(EndOfPackage, IsFoundOnlyWhole) {
    const CentralDirectory directory = Read(GetParam().bytes);
    EXPECT_EQ(directory.found, GetParam().found);
    if (directory.found) {
        // Stops the test here on a wrong count, before entries[1] is read out of range.
        ASSERT_EQ(directory.entries.size(), 3u);
        EXPECT_EQ(directory.entries[1].name, "ppt/media/image1.png");
        EXPECT_EQ(directory.entries[1].uncompressedSize, 3000u);
        EXPECT_EQ(directory.entries[1].crc32, testing::Crc(std::string(3000, '\x89')));
    } else {
        EXPECT_TRUE(directory.entries.empty());
    }
}

const std::string kSound = ThreeParts().Bytes();
// The same local entries with no directory after them, so its size is also the offset where the
// directory starts in kSound.
const std::string kEntries = ThreeParts().Bytes(ZipBytes::kNoDirectory);

// The directory takes at least 198 bytes: three 46-byte headers and names of 19, 20 and 21 bytes.
// A claim of four entries needs only 184, so the size bound lets it through and reading the
// headers has to refuse it. The cut 50 bytes in falls inside the first header, which takes at
// least 65. The last 42 bytes kept in the ZIP64 case are the 20-byte locator and the 22-byte end
// record, so the locator points to a record that is gone.
INSTANTIATE_TEST_SUITE_P(
    Table, EndOfPackage,
    ::testing::Values(
        EndCase{"sound", kSound, true},
        EndCase{"sizes in ZIP64 fields", ThreeParts().Zip64().Bytes(), true},
        EndCase{"ZIP64 end record and locator", WithZip64End(kSound), true},
        EndCase{"a comment after the end record", EndFieldChanged(kSound, 20, 5) + "hello", true},
        EndCase{"bytes after the end record", kSound + "trailing", true},
        EndCase{"cut exactly at an entry boundary", kEntries, false},
        EndCase{"cut inside a local header", kEntries.substr(0, kEntries.rfind("PK\3\4") + 12),
                false},
        EndCase{"cut inside the directory", kSound.substr(0, kEntries.size() + 50), false},
        EndCase{"cut inside the end record", kSound.substr(0, kSound.size() - 5), false},
        EndCase{"ZIP64 end record cut away",
                WithZip64End(kSound).substr(0, kEntries.size() + 150) +
                    WithZip64End(kSound).substr(WithZip64End(kSound).size() - 42),
                false},
        EndCase{"one entry more than the directory holds", EndFieldChanged(kSound, 10, 1), false},
        EndCase{"directory said to start a byte later", EndFieldChanged(kSound, 16, 1), false},
        EndCase{"directory said to be a byte longer", EndFieldChanged(kSound, 12, 1), false},
        EndCase{"a comment longer than the file", EndFieldChanged(kSound, 20, 1), false},
        EndCase{"on a second disk", EndFieldChanged(kSound, 4, 1), false},
        EndCase{"an end signature inside the last entry's data, no directory",
                kEntries + ZipBytes()
                               .File("ppt/media/tail.bin",
                                     std::string("PK\5\6", 4) + std::string(18, '\0'))
                               .Stored()
                               .Bytes(ZipBytes::kNoDirectory),
                false}));

// A directory that claims more entries than its bytes can hold is read no
// further and costs no memory for the claim.
TEST(CentralDirectory, ClaimOfMillionsOfEntriesIsNotFound) {
    std::string bytes = kSound;
    const size_t end = bytes.size() - kEndRecord;
    // Both counts, for this disk and in total, become 65,535, which would take at least 3,014,610
    // bytes of directory at 46 each. No ZIP64 locator stands before the record to supply another
    // count.
    bytes[end + 8] = bytes[end + 10] = '\xFF';
    bytes[end + 9] = bytes[end + 11] = '\xFF';
    EXPECT_FALSE(Read(bytes).found);
}

}  // namespace
}  // namespace plexarc
