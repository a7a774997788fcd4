// ClassifyInput_test.cpp -- empty, encrypted, older binary, ZIP-like and entry-less inputs
#include "ClassifyInput.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/testing/Corpus.h"
#include "platform/testing/CostBound.h"
#include "platform/testing/ScratchFolder.h"
#include "testing/CompoundFileBytes.h"

namespace mendora {
namespace {

using testing::CompoundFileImage;
using testing::Entry;
using testing::kEncrypted;
using testing::kFree;
using testing::MakeCompoundFile;
using testing::Put32;

// One input and the kind its bytes must give. The bytes are a std::string because many inputs
// contain zero bytes, which would end a C string early.
struct ClassifyCase {
    const char* name;
    std::string bytes;
    InputKind expected;
};

std::vector<ClassifyCase> Cases() {
    std::vector<ClassifyCase> cases;
    const auto add = [&](const char* name, std::string bytes, InputKind kind) {
        cases.push_back({name, std::move(bytes), kind});
    };
    add("empty", "", InputKind::kEmpty);
    // Its names lie in the second directory sector: the chain is followed.
    add("encrypted package", MakeCompoundFile(kEncrypted).bytes, InputKind::kEncryptedPackage);
    // The second argument is the sector shift: 2 to the power 12 is 4096.
    add("encrypted package, 4096-byte sectors", MakeCompoundFile(kEncrypted, 12).bytes,
        InputKind::kEncryptedPackage);
    // Stream names are compared without regard to ASCII letter case, so these two still count as
    // the encryption streams.
    add("names in another letter case",
        MakeCompoundFile({{u"Root Entry", 5}, {u"encryptioninfo", 2}, {u"ENCRYPTEDPACKAGE", 2}})
            .bytes,
        InputKind::kEncryptedPackage);
    // One stream is not enough; without EncryptionInfo beside it the file is an ordinary compound
    // file.
    add("only one of the two streams",
        MakeCompoundFile({{u"Root Entry", 5}, {u"EncryptedPackage", 2}}).bytes,
        InputKind::kOleCompoundFile);
    // The right names with entry type 1 in place of 2: only entries that are streams may count.
    add("storages, not streams",
        MakeCompoundFile({{u"Root Entry", 5}, {u"EncryptionInfo", 1}, {u"EncryptedPackage", 1}})
            .bytes,
        InputKind::kOleCompoundFile);
    add("an older word processing file",
        MakeCompoundFile({{u"Root Entry", 5}, {u"WordDocument", 2}, {u"1Table", 2}}).bytes,
        InputKind::kOleCompoundFile);
    // Just the eight signature bytes, so no directory can be read; the signature alone settles the
    // kind.
    add("a compound file cut after its signature", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1",
        InputKind::kOleCompoundFile);
    add("a local header at the start", std::string("PK\x03\x04", 4) + std::string(40, '\0'),
        InputKind::kZipLike);
    // Across the boundary of two read pieces.
    add("a local header deep inside", std::string((1 << 20) - 2, 'x') + "PK\x03\x04" + "tail",
        InputKind::kZipLike);
    // Begins with PK too, but the search wants all four bytes of a local header signature.
    add("only an end record", std::string("PK\x05\x06", 4) + std::string(18, '\0'),
        InputKind::kNoEntries);
    add("zeros", std::string(5000, '\0'), InputKind::kNoEntries);
    add("text", "this was never a package", InputKind::kNoEntries);
    return cases;
}

TEST(ClassifyInput, TellsEachKindByItsBytes) {
    platform::testing::ScratchFolder dir;
    for (const ClassifyCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        // The name says workbook whatever the file holds.
        const std::string path = dir / "input.xlsx";
        ASSERT_TRUE(platform::WriteWholeFile(path, c.bytes));
        std::string detail;
        EXPECT_EQ(ClassifyInput(path, &detail), c.expected) << detail;
    }
    EXPECT_EQ(ClassifyInput(dir / "missing.pptx"), InputKind::kUnreadable);
    // A folder can exist and still not be a regular file, so it gets the same answer as a missing
    // path.
    EXPECT_EQ(ClassifyInput(dir.Path()), InputKind::kUnreadable);
}

// Directories a hostile file might carry: each ends as an older binary file,
// quickly, with what went wrong in the detail.
TEST(ClassifyInput, SurvivesHostileDirectories) {
    // Six directory entries of 128 bytes need two 512-byte sectors, which gives the directory a
    // chain for the cases below to break.
    const std::vector<Entry> plain = {{u"Root Entry", 5}, {u"S1", 2}, {u"S2", 2},
                                      {u"S3", 2},         {u"S4", 2}, {u"S5", 2}};
    const CompoundFileImage base = MakeCompoundFile(plain);
    // One 32-bit value written over the sound image at offset `at`, and a phrase the detail must
    // then contain. For example, setting the table entry of sector 2 to 1 makes the chain run 1,
    // 2, 1 and on, until it is longer than the reader accepts.
    struct Hostile {
        const char* name;
        size_t at;
        uint32_t value;
        const char* detail;
    } cases[] = {
        {"a directory chain that loops", base.TableEntryAt(2), 1, "longer than"},
        {"a chain that points at itself", base.TableEntryAt(1), 1, "longer than"},
        {"a first sector outside the file", 0x30, 0x7FFFFFFF, "not in the file"},
        {"a chain leading outside the file", base.TableEntryAt(1), 0xFFFFFFF0, "not in the file"},
        {"a table sector outside the file", 0x4C, 0x00FFFFFF, "no allocation table entry"},
        {"a free sector in the chain", base.TableEntryAt(1), kFree, "not in the file"},
        {"a sector shift of 30", 0x1E, 0xFFFE001E, "sector shift 30"},
    };
    platform::testing::ScratchFolder dir;
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy each time, so that a case carries its own damage and none from the cases
        // before.
        std::string bytes = base.bytes;
        Put32(bytes, c.at, c.value);
        ASSERT_TRUE(platform::WriteWholeFile(dir / "x.pptx", bytes));
        // CPU time, so that waiting on the disk or on other processes does not count against the
        // bound.
        const double start = platform::testing::CpuSeconds();
        std::string detail;
        EXPECT_EQ(ClassifyInput(dir / "x.pptx", &detail), InputKind::kOleCompoundFile);
        // All these cases give the same kind; only the detail shows which check stopped the
        // reader.
        EXPECT_NE(detail.find(c.detail), std::string::npos) << detail;
        EXPECT_LT(platform::testing::CpuSeconds() - start, platform::testing::CostBound(0.5));
    }
    // A directory sector whose table sector is named past the header's 109,
    // in an index chain the header says is empty.
    const uint32_t far = 109 * 128 + 1;
    std::string bytes = base.bytes;
    // The header takes the place of one sector, so sector n starts at (n + 1) times the sector
    // size, and this length ends exactly after sector `far`. With 512-byte sectors, 13,955 of them
    // make 7,144,960 bytes. The sector is thus inside the file, and what fails is the lookup of
    // its table entry: the 109 table sectors in the header cover sectors 0 to 13,951, and `far` is
    // 13,953.
    bytes.resize((far + 2) * base.sectorSize, '\0');
    // Offset 0x30 of the header holds the first sector of the directory.
    Put32(bytes, 0x30, far);
    ASSERT_TRUE(platform::WriteWholeFile(dir / "far.pptx", bytes));
    std::string detail;
    EXPECT_EQ(ClassifyInput(dir / "far.pptx", &detail), InputKind::kOleCompoundFile);
    EXPECT_NE(detail.find("no allocation table entry"), std::string::npos) << detail;
}

// A kind added to the enum must be added to this list by hand, or its message goes unchecked.
TEST(ClassifyInput, EveryKindThatIsNotRepairedHasItsOwnMessage) {
    const InputKind refused[] = {InputKind::kUnreadable, InputKind::kEmpty,
                                 InputKind::kEncryptedPackage, InputKind::kOleCompoundFile,
                                 InputKind::kNoEntries};
    std::vector<std::string> seen;
    for (const InputKind kind : refused) {
        const std::string text = DescribeInputKind(kind);
        EXPECT_FALSE(text.empty());
        // Counted among the messages seen so far, so two kinds that share a text fail at the
        // second one.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), text), 0) << text;
        seen.push_back(text);
    }
    EXPECT_STREQ(DescribeInputKind(InputKind::kZipLike), "");
}

TEST(ClassifyInput, KnowsTheEncryptedSampleOfTheCorpus) {
    const std::string path =
        platform::testing::CorpusDir(MENDORA_CORPUS_DIR) + "/broken/oxsdk-encrypted_pptx.pptx";
    // The corpus is optional: without the sample the test is skipped, not failed.
    if (!platform::IsRegularFile(path)) {
        GTEST_SKIP() << "no corpus (set MENDORA_CORPUS_DIR)";
    }
    std::string detail;
    EXPECT_EQ(ClassifyInput(path, &detail), InputKind::kEncryptedPackage) << detail;
    // ClassifyInput clears the detail first, and the encrypted answer adds nothing to it.
    EXPECT_TRUE(detail.empty()) << detail;
}

}  // namespace
}  // namespace mendora
