// MendXmlFile_test.cpp -- one salvaged XML part on disk: kept, mended, left out, too large
#include "MendXmlFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "XmlWellFormed.h"
#include "platform/Files.h"
#include "platform/testing/ScratchFolder.h"

namespace mendora {
namespace {

// Writes a part to a scratch folder, runs MendXmlFile on it, and checks the outcome against what
// is then on disk. The first test takes one path through sound, cut and empty content; the second
// covers the two cases settled without mending, a part over the size limit and a symbolic link.
const std::string kSound =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<p:sld xmlns:p=\"http://p\"><p:cSld><p:spTree/></p:cSld></p:sld>";

TEST(MendXmlFile, KeepsMendsOrLeavesOut) {
    platform::testing::ScratchFolder dir;
    // What the salvage leaves of a cut part: the decoded bytes, then zeros.
    const std::string cut = kSound.substr(0, kSound.find("<p:spTree/>") + 4);
    const std::string padded = cut + std::string(200, '\0');
    // The cut text ends in "<p:s", a start tag that never closes, and those 4 bytes do not count
    // as read. A sound part reports 0 because it returns before the mend that sets the number.
    const struct {
        const char* name;
        std::string bytes;
        XmlPartFate fate;
        uint64_t bytesRead;
    } cases[] = {
        {"sound", kSound, XmlPartFate::kWellFormed, 0},
        {"cut and padded", padded, XmlPartFate::kMended, cut.size() - 4},
        {"only zeros", std::string(4096, '\0'), XmlPartFate::kLeftOut, 0},
        {"empty", "", XmlPartFate::kLeftOut, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir / "slide1.xml";
        ASSERT_TRUE(platform::WriteWholeFile(path, c.bytes));
        const XmlPartOutcome outcome = MendXmlFile(path);
        EXPECT_EQ(outcome.fate, c.fate) << outcome.note;
        // The size on disk, so the 200 zeros of padding count here though not in bytesRead.
        EXPECT_EQ(outcome.bytesBefore, c.bytes.size());
        EXPECT_EQ(outcome.bytesRead, c.bytesRead);
        const std::optional<std::string> after = platform::ReadWholeFile(path);
        EXPECT_EQ(after.has_value(), c.fate != XmlPartFate::kLeftOut);
        if (c.fate == XmlPartFate::kWellFormed) {
            EXPECT_EQ(after, c.bytes);  // byte for byte
        }
        if (c.fate == XmlPartFate::kMended) {
            ASSERT_TRUE(after);
            EXPECT_EQ(outcome.bytesAfter, after->size());
            EXPECT_TRUE(IsWellFormedXmlText(*after));
            // Nothing is left inside p:cSld once the broken tag is gone, so it is closed as an
            // empty element, then its parent.
            EXPECT_NE(after->find("<p:cSld/></p:sld>"), std::string::npos) << *after;
        }
    }
}

TEST(MendXmlFile, LeavesALargerPartAloneAndNeverWritesThroughALink) {
    platform::testing::ScratchFolder dir;
    const std::string padded = kSound.substr(0, 100) + std::string(100, '\0');
    ASSERT_TRUE(platform::WriteWholeFile(dir / "big.xml", padded));
    // The file holds 100 bytes of text and 100 zeros, one byte over this limit.
    const XmlPartOutcome large = MendXmlFile(dir / "big.xml", {.maxInputBytes = 199});
    EXPECT_EQ(large.fate, XmlPartFate::kTooLarge);
    EXPECT_EQ(platform::ReadWholeFile(dir / "big.xml"), padded);

    ASSERT_TRUE(platform::WriteWholeFile(dir / "outside.xml", padded));
    ASSERT_EQ(::symlink((dir / "outside.xml").c_str(), (dir / "linked.xml").c_str()), 0);
    // The target could itself be mended, so following the link would give kMended and a changed
    // outside.xml.
    const XmlPartOutcome linked = MendXmlFile(dir / "linked.xml");
    EXPECT_EQ(linked.fate, XmlPartFate::kLeftOut) << linked.note;  // a link is not a part
    EXPECT_EQ(linked.bytesBefore, 0u);                             // nothing read through it
    EXPECT_EQ(platform::ReadWholeFile(dir / "outside.xml"), padded);
    struct stat st {};
    // lstat looks at the link itself, so failure means that the link is gone, not just its target.
    EXPECT_NE(::lstat((dir / "linked.xml").c_str(), &st), 0);
}

}  // namespace
}  // namespace mendora
