// DamagedEntry_test.cpp -- a package with damage inside a deflated part: what the salvage writes
// and records
#include <gtest/gtest.h>

#include <algorithm>

#include "testing/DocumentText.h"
#include "testing/SalvageFixture.h"
#include "testing/ZipBytes.h"

namespace plexarc {
namespace {

using testing::ZipBytes;

class DamagedEntry : public testing::SalvageFixture {};

// Every byte the salvage kept is the writer's; the others are zeros.
void ExpectNoGarbage(const std::string& got, const std::string& text) {
    ASSERT_EQ(got.size(), text.size());
    for (size_t i = 0; i < got.size(); ++i) {
        if (got[i] != '\0') {
            ASSERT_EQ(got[i], text[i]) << "a byte not the writer's kept at " << i;
        }
    }
}

struct Case {
    const char* what;
    // Damages the part's deflated data, given its zlib-written form.
    std::string (*damage)(std::string packed, size_t size);
    const char* state;  // the record's word for the part
};

std::string ZeroBlock(std::string packed, size_t) {
    std::fill_n(packed.begin() + long(packed.size() / 3), 4096, '\0');
    return packed;
}

std::string ZeroStart(std::string packed, size_t) {
    std::fill_n(packed.begin(), 512, '\0');
    return packed;
}

TEST_F(DamagedEntry, KeepsWhatIsProvenAndNothingElse) {
    const std::string text = testing::DocumentText(1200);
    const std::string packed = testing::Deflate(text);
    ASSERT_GT(packed.size(), 3 * 4096u);
    for (const Case& c : {Case{"a 4 KiB block zeroed", ZeroBlock, "gap"},
                          Case{"its start zeroed", ZeroStart, "cut"},
                          Case{"one byte changed", testing::ChangeOneByte, "repaired"}}) {
        const std::string damaged = c.damage(packed, text.size());
        ASSERT_TRUE(damaged != packed) << c.what << ": no such damage found";
        ZipBytes zip;
        zip.File("word/document.xml", text).Data(damaged);
        zip.File("word/styles.xml", "<w:styles/>");
        ASSERT_TRUE(Salvage(zip.Bytes())) << c.what;
        const std::string got = Extracted("word/document.xml");
        ExpectNoGarbage(got, text);
        EXPECT_EQ(RecordLines(c.state), 1u) << c.what << "\n" << RecordText();
        EXPECT_EQ(RecordLines("whole"), 1u) << c.what << ": the sound part stays whole";
        if (std::string(c.state) == "repaired") {
            EXPECT_EQ(got, text) << c.what;
        }
        if (std::string(c.state) == "gap") {
            // "gap BEFORE+AFTER/DECLARED": the bytes before the gap stand as
            // the writer's, and some bytes past it are recovered.
            const std::string record = RecordText();
            const size_t line = record.find("\ngap ") + 5;
            const uint64_t before = std::stoull(record.substr(line));
            const uint64_t after = std::stoull(record.substr(record.find('+', line) + 1));
            EXPECT_EQ(got.substr(0, before), text.substr(0, before));
            EXPECT_GT(before, 1000u);
            EXPECT_GT(after, 0u);
            EXPECT_NE(got.find_first_not_of('\0', before), std::string::npos)
                << "bytes recovered past the gap";
        }
    }
}

// Only the damage path decodes a part twice: a part whose header declares a
// size its data does not give keeps what zlib decoded, as before.
TEST_F(DamagedEntry, WrongDeclaredSizeKeepsThePlainInflate) {
    const std::string text = testing::DocumentText(40);
    ZipBytes zip;
    zip.File("long.xml", text)
        .DeclareSizes(uint32_t(testing::Deflate(text).size()), uint32_t(text.size() + 1000));
    ASSERT_TRUE(Salvage(zip.Bytes()));
    EXPECT_EQ(Extracted("long.xml"), text + std::string(1000, '\0'));
    EXPECT_EQ(RecordLines("cut"), 1u) << RecordText();
}

// A small part (a slide compresses to a few hundred bytes) keeps what decoded
// before its damage: cut by the end of the file, or with bytes changed where
// decoding then fails. Nothing before the failure is thrown away on a guess.
TEST_F(DamagedEntry, SmallPartKeepsWhatDecodedBeforeTheDamage) {
    const std::string text = testing::DocumentText(40);
    const std::string packed = testing::Deflate(text);
    ASSERT_LT(packed.size(), 2048u);
    const size_t middle = packed.size() / 2;
    std::string changed = packed;
    std::fill_n(changed.begin() + long(middle), 64, '\xff');
    for (const auto& [what, data] :
         {std::pair{"cut by the end of the file", packed.substr(0, middle)},
          {"64 bytes changed", changed}}) {
        SCOPED_TRACE(what);
        ZipBytes zip;
        zip.File("ppt/slides/slide1.xml", text).Data(data);
        std::string bytes = zip.Bytes(ZipBytes::kNoDirectory);
        if (data.size() < packed.size()) {
            bytes.resize(bytes.find(data) + data.size());  // the file ends inside the part's data
        }
        ASSERT_TRUE(Salvage(bytes));
        const std::string got = Extracted("ppt/slides/slide1.xml");
        ASSERT_EQ(got.size(), text.size());
        const size_t kept =
            size_t(std::mismatch(got.begin(), got.end(), text.begin()).first - got.begin());
        EXPECT_GT(kept, text.size() / 4) << RecordText();
    }
}

}  // namespace
}  // namespace plexarc
