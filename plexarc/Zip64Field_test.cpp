// Zip64Field_test.cpp -- 8-byte sizes come from the ZIP64 field, in every layout writers use
#include "Zip64Field.h"

#include <gtest/gtest.h>

#include "testing/ZipBytes.h"

namespace plexarc {
namespace {

using testing::PutLe16;
using testing::Zip64Extra;

// Runs ApplyZip64Field over a table of extra blocks, for local and central headers, and checks the
// three values it leaves and whether it reports having read one. Each row starts from the values
// as a header's 32-bit fields give them, with kMax marking a saturated one. All three are compared
// afterwards, so a value that had to stay is checked as well as one that had to change. The
// helpers build the blocks byte by byte, which lets rows hold empty, short or foreign fields.
constexpr uint64_t kMax = kSaturated32;

// Both value lists run uncompressed size, compressed size, offset. A value that the field does not
// supply is repeated in `expected`, saturated or not; where `applied` is false the two lists are
// equal.
struct FieldCase {
    const char* label;
    HeaderKind kind;
    std::string extra;
    Zip64Values header;  // the 32-bit fields, widened
    Zip64Values expected;
    bool applied;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FieldCase. Without it a failing row would be shown as raw bytes instead of its label.
void PrintTo(const FieldCase& c, std::ostream* os) {
    *os << c.label;
}

// The length written is the real size of `data`, so a field that claims too much has to be made by
// cutting the finished block. A literal passed as `data` ends at its first zero byte, and bytes
// after that would be lost.
std::string Field(uint16_t id, std::string data) {
    std::string out;
    PutLe16(out, id);
    PutLe16(out, uint32_t(data.size()));
    return out + data;
}

// Holds no state: it fixes the parameter type, and its name ties the test body to the table below.
class Zip64FieldTable : public ::testing::TestWithParam<FieldCase> {};

TEST_P(Zip64FieldTable, GivesTheSaturatedValues) {
    const FieldCase& c = GetParam();
    // The parameter is const, and the call changes the values in place, so it works on a copy.
    Zip64Values values = c.header;
    // True means that at least one value was taken, so a row may expect true while another value
    // stays at kMax.
    EXPECT_EQ(ApplyZip64Field(c.extra, c.kind, &values), c.applied);
    EXPECT_EQ(values.uncompressedSize, c.expected.uncompressedSize);
    EXPECT_EQ(values.compressedSize, c.expected.compressedSize);
    EXPECT_EQ(values.localHeaderOffset, c.expected.localHeaderOffset);
}

// Both numbers exceed 4,294,967,295 and so need 8 bytes; they differ, so that sizes read in the
// wrong order would show.
constexpr uint64_t kBig = 4'560'000'000;
constexpr uint64_t kBigger = 4'600'000'000;

// When only a local compressed size is saturated, the first value decides. With {100, kBig} it
// equals the header's 100, so reading starts at byte 8; with {kBig, 7} it does not, so reading
// starts at byte 0 and the 7 is ignored. The field cut to 4 + 8 + 5 bytes claims 16 bytes of data
// but has 13: the first size is whole and is taken, the second is not and stays. In the central
// rows an unsaturated value takes no room, so an offset given alone is read from byte 0.
INSTANTIATE_TEST_SUITE_P(
    Table, Zip64FieldTable,
    ::testing::Values(FieldCase{"both sizes",
                                HeaderKind::kLocal,
                                Zip64Extra({kBig, kBigger}),
                                {kMax, kMax, 0},
                                {kBig, kBigger, 0},
                                true},
                      FieldCase{"after another field",
                                HeaderKind::kLocal,
                                Field(0x5455, "\x03\x01\x02\x03\x04") + Zip64Extra({kBig, kBigger}),
                                {kMax, kMax, 0},
                                {kBig, kBigger, 0},
                                true},
                      FieldCase{
                          "only the compressed size saturated, both sizes given as APPNOTE asks",
                          HeaderKind::kLocal,
                          Zip64Extra({100, kBig}),
                          {100, kMax, 0},
                          {100, kBig, 0},
                          true},
                      FieldCase{"only the compressed size saturated and given",
                                HeaderKind::kLocal,
                                Zip64Extra({kBig}),
                                {100, kMax, 0},
                                {100, kBig, 0},
                                true},
                      FieldCase{"only the compressed size given, then a value that is not the size",
                                HeaderKind::kLocal,
                                Zip64Extra({kBig, 7}),
                                {100, kMax, 0},
                                {100, kBig, 0},
                                true},
                      FieldCase{"only the uncompressed size saturated",
                                HeaderKind::kLocal,
                                Zip64Extra({kBig}),
                                {kMax, 3000, 0},
                                {kBig, 3000, 0},
                                true},
                      FieldCase{"nothing saturated: the field is not read",
                                HeaderKind::kLocal,
                                Zip64Extra({kBig, kBigger}),
                                {10, 20, 0},
                                {10, 20, 0},
                                false},
                      FieldCase{"no field",
                                HeaderKind::kLocal,
                                Field(0x5455, "\x01\x02\x03\x04\x05"),
                                {kMax, kMax, 0},
                                {kMax, kMax, 0},
                                false},
                      FieldCase{"empty field (libzip 1.7 at exactly 4 GiB - 1)",
                                HeaderKind::kLocal,
                                Field(0x0001, ""),
                                {kMax, kMax, 0},
                                {kMax, kMax, 0},
                                false},
                      FieldCase{"field of one value for two",
                                HeaderKind::kLocal,
                                Zip64Extra({kBig}),
                                {kMax, kMax, 0},
                                {kBig, kMax, 0},
                                true},
                      FieldCase{"field longer than the block: only whole values inside it",
                                HeaderKind::kLocal,
                                Zip64Extra({kBig, kBigger}).substr(0, 4 + 8 + 5),
                                {kMax, kMax, 0},
                                {kBig, kMax, 0},
                                true},
                      FieldCase{"block shorter than a field header",
                                HeaderKind::kLocal,
                                "\x01",
                                {kMax, kMax, 0},
                                {kMax, kMax, 0},
                                false},
                      FieldCase{"central: sizes and offset",
                                HeaderKind::kCentral,
                                Zip64Extra({kBig, kBigger, 5'000'000'000}),
                                {kMax, kMax, kMax},
                                {kBig, kBigger, 5'000'000'000},
                                true},
                      FieldCase{"central: the offset alone",
                                HeaderKind::kCentral,
                                Zip64Extra({5'000'000'000}),
                                {10, 20, kMax},
                                {10, 20, 5'000'000'000},
                                true},
                      FieldCase{"central: compressed size and offset",
                                HeaderKind::kCentral,
                                Zip64Extra({kBig, 5'000'000'000}),
                                {10, kMax, kMax},
                                {10, kBig, 5'000'000'000},
                                true}));

}  // namespace
}  // namespace plexarc
