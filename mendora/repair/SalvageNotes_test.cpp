// SalvageNotes_test.cpp -- the salvage record, version 2, as the repair reads it
#include "SalvageNotes.h"

#include <gtest/gtest.h>

#include "CPowerpoint.h"
#include "platform/Files.h"
#include "platform/Utf16.h"
#include "testing/Workspace.h"

namespace mendora {
namespace {

using testing::Workspace;

// Writes `text` verbatim, so each caller supplies the version line itself and can also test a
// record with the wrong one. The file name is spelled out here instead of taken from
// kSalvageRecordName, so changing that constant makes these tests fail.
SalvageRecord Read(const Workspace& ws, const std::string& text) {
    EXPECT_TRUE(platform::WriteWholeFile(ws / ".plexarc-salvage", text));
    // SalvageRecordOf joins folder and record name with no separator, so the root has to end in a
    // slash for the reader to find the file just written.
    return ReadSalvageRecord(platform::Utf8ToUtf16(ws.Root()));
}

TEST(SalvageRecord, EveryStateItsSizesCrcAndEscapedName) {
    Workspace ws;
    // Eleven lines parse, one for each state, and the last six are dropped. In "100+250/400" the
    // plus splits what precedes the slash: kept 100, after 250, declared 400. Without a plus, or
    // with "x" after it, a gap line is refused. "%FF-not-utf8" stands where the state word
    // belongs, so it fails as an unknown state and is never unescaped. The last line splits into
    // nine fields where four are required.
    const SalvageRecord record = Read(ws,
                                      "plexarc-salvage 2\n"
                                      "end missing\n"
                                      "whole 12/12 0a1b2c3d ppt/slides/slide1.xml\n"
                                      "cut 3000/4000 - ppt/media/image%201.png\n"
                                      "crc 500/500 deadbeef ppt/media/image2.png\n"
                                      "name-cut 0/0 - ppt/sl\n"
                                      "outside 0/9 - ../evil.xml\n"
                                      "refused 0/9 12345678 a%01b.xml\n"
                                      "budget 0/9 - a/b/c.xml\n"
                                      "reserved 0/9 - .plexarc-salvage\n"
                                      "absent 0/812 ffffffff ppt/slides/slide2.xml\n"
                                      "repaired 700/700 01020304 word/document.xml\n"
                                      "gap 100+250/400 0a0b0c0d ppt/media/image3.png\n"
                                      "gap 100/400 0a0b0c0d ppt/gap-without-after.xml\n"
                                      "gap 100+x/400 0a0b0c0d ppt/gap-bad-after.xml\n"
                                      "%FF-not-utf8 0/0 - x\n"
                                      "resync 10/10 - ppt/later-state.xml\n"
                                      "whole 1/1 xyz ppt/bad-crc.xml\n"
                                      "whole 5/5 - name with space is two fields\n");
    EXPECT_TRUE(record.found);
    EXPECT_FALSE(record.endFound);
    // The missing end alone is enough for this result; the next test tries the causes one at a
    // time.
    EXPECT_TRUE(record.Damaged());
    const struct {
        // The name holding U+0001 is written as two adjacent literals, because "\x01b" in one
        // piece would be read as a single longer escape.
        const char16_t* name;
        SalvageNote::State state;
        uint64_t kept, declared;
        // "-" gives nullopt, which differs from every real CRC, 00000000 included.
        std::optional<uint32_t> crc;
        // Only the gap row sets this; for the other rows the default checks that `after` stays 0.
        uint64_t after = 0;
    } expected[] = {
        {u"ppt/slides/slide1.xml", SalvageNote::kWhole, 12, 12, 0x0a1b2c3d},
        {u"ppt/media/image 1.png", SalvageNote::kCut, 3000, 4000, std::nullopt},
        {u"ppt/media/image2.png", SalvageNote::kCrc, 500, 500, 0xdeadbeef},
        {u"ppt/sl", SalvageNote::kNameCut, 0, 0, std::nullopt},
        {u"../evil.xml", SalvageNote::kOutside, 0, 9, std::nullopt},
        {u"a\x01"
         u"b.xml",
         SalvageNote::kRefused, 0, 9, 0x12345678},
        {u"a/b/c.xml", SalvageNote::kBudget, 0, 9, std::nullopt},
        {u".plexarc-salvage", SalvageNote::kReserved, 0, 9, std::nullopt},
        {u"ppt/slides/slide2.xml", SalvageNote::kAbsent, 0, 812, 0xffffffff},
        {u"word/document.xml", SalvageNote::kRepaired, 700, 700, 0x01020304},
        {u"ppt/media/image3.png", SalvageNote::kPastGap, 100, 400, 0x0a0b0c0d, 250},
    };
    // The loop looks up expected names only, so it is this count that exposes a bad line let
    // through under another name.
    EXPECT_EQ(record.notes.size(), std::size(expected)) << "unknown states and bad lines skipped";
    for (const auto& e : expected) {
        SCOPED_TRACE(platform::Utf16ToUtf8(e.name));
        const SalvageNote* note = record.Find(e.name);
        // Fatal, unlike the checks around it, because the following lines dereference `note`.
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->state, e.state);
        EXPECT_EQ(note->kept, e.kept);
        EXPECT_EQ(note->declared, e.declared);
        EXPECT_EQ(note->crc, e.crc);
        EXPECT_EQ(note->after, e.after);
        if (e.state == SalvageNote::kRepaired || e.state == SalvageNote::kPastGap) {
            EXPECT_TRUE(note->Written()) << "the salvage wrote a file for it";
        }
    }
}

// A record counts as undamaged only when it was found, its end was found and no note has a state
// other than whole. The unknown "resync" line adds no note, so that package still counts as
// undamaged.
TEST(SalvageRecord, DamagedUnlessFoundWholeWithItsEnd) {
    const struct {
        const char* label;
        const char* text;  // nullptr: no record at all
        bool found, damaged;
    } cases[] = {
        {"no record", nullptr, false, true},
        {"version 1 beside is not read", "plexarc-salvage 1\ncut 1/2 a.xml\n", false, true},
        {"whole with its end", "plexarc-salvage 2\nend found\nwhole 1/1 00000000 a.xml\n", true,
         false},
        {"whole, end missing", "plexarc-salvage 2\nend missing\nwhole 1/1 00000000 a.xml\n", true,
         true},
        {"no end line", "plexarc-salvage 2\nwhole 1/1 00000000 a.xml\n", true, true},
        {"an entry the directory lists not found",
         "plexarc-salvage 2\nend found\nabsent 0/5 00000000 b.xml\n", true, true},
        {"an entry not written", "plexarc-salvage 2\nend found\nrefused 0/5 - b.xml\n", true, true},
        {"a state this reader does not know", "plexarc-salvage 2\nend found\nresync 1/1 - b\n",
         true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh workspace for each case keeps one case's record from being read by the next.
        Workspace ws;
        // A null `text` must not reach Read: it cannot become a std::string, and Read would create
        // the very file this case needs absent.
        const SalvageRecord record = c.text == nullptr
                                         ? ReadSalvageRecord(platform::Utf8ToUtf16(ws.Root()))
                                         : Read(ws, c.text);
        EXPECT_EQ(record.found, c.found);
        EXPECT_EQ(record.Damaged(), c.damaged);
    }
}

// The record sits among the parts under its reserved name: it is never one.
TEST(SalvageRecord, IsNeverListedAsAPart) {
    Workspace ws;
    // ScanFolder compares the path relative to the walked folder with the bare record name, so the
    // same name inside "sub" is an ordinary part.
    ws.AddAll({"a.xml", "sub/.plexarc-salvage"});
    ws.WriteSalvageRecord();
    CPowerpoint file;
    ws.Attach(file);
    // Vector equality checks the order too, which holds because the walk goes in byte order; "sub"
    // itself does not appear, as folders are walked but not listed.
    EXPECT_EQ(testing::Utf8(file.partList),
              (std::vector<std::string>{"a.xml", "sub/.plexarc-salvage"}))
        << "only the one at the top is the record";
}

}  // namespace
}  // namespace mendora
