// WordRecovery_test.cpp -- keyword draws from one sequence, and the repair request's slot
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <set>

#include "CPowerpoint.h"
#include "CWordFile.h"
#include "NativeMethods.h"
#include "PackageCheck.h"
#include "testing/CompoundFileBytes.h"
#include "testing/ShellFixture.h"

namespace mendora::shell {
namespace {

using testing::ShellFixture;
using testing::Text;
using testing::Utf8;

// Calls the native methods by name with text arguments and compares the integer answer with what
// the call leaves behind: the random sequence, the repairer slot, the workspace folder or the
// report. Keyword calls are answered straight from std::rand, while any other text is taken as a
// path and goes through RepairRequest on the worker. For those, 1 means repaired, 0 failed and 2
// unreadable or not accepted. The slot and the workspace outlast a call, so several tests make a
// good repair first and then check what the next request does to it.
struct DrawCase {
    const char* method;
    const char16_t* keyword;
    int lowest;
    int highest;
};
// Lets a failing case print as WordRecovery(chart) rather than as raw bytes.
std::ostream& operator<<(std::ostream& os, const DrawCase& c) {
    return os << c.method << "(" << platform::Utf16ToUtf8(c.keyword) << ")";
}

class KeywordDraw : public ShellFixture, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(KeywordDraw, CoversExactlyItsRange) {
    std::set<int> seen;
    // The widest range has 60 values; the chance that 4000 draws miss a given one is (59/60)^4000,
    // far below one in a billion, so the test does not fail by bad luck.
    for (int i = 0; i < 4000; ++i) {
        seen.insert(CallInt(GetParam().method, {Text(GetParam().keyword)}));
    }
    EXPECT_EQ(*seen.begin(), GetParam().lowest);
    EXPECT_EQ(*seen.rbegin(), GetParam().highest);
    // With both ends already checked, the count rules out gaps: 5 to 9 must give 9 - 5 + 1 = 5
    // different values.
    EXPECT_EQ(seen.size(), size_t(GetParam().highest - GetParam().lowest + 1));
}

// The bounds follow from the remainders: % 60 + 1 gives 1 to 60, % 20 gives 0 to 19, % 60 gives 0
// to 59, and % 5 + 5 gives 5 to 9.
INSTANTIATE_TEST_SUITE_P(Table, KeywordDraw,
                         ::testing::Values(DrawCase{"WordRecovery", u"progress", 1, 60},
                                           DrawCase{"WordRecovery", u"chart", 0, 19},
                                           DrawCase{"SaveFilePath", u"progress", 0, 59},
                                           DrawCase{"SaveFilePath", u"chart", 5, 9}));

// Both methods draw from the one std::rand sequence, and SaveFilePath's
// "chart" takes two values of it.
TEST_F(ShellFixture, KeywordsShareOneSequence) {
    std::srand(2019);
    const int a = CallInt("WordRecovery", {Text(u"chart")});
    const int b = CallInt("SaveFilePath", {Text(u"chart")});
    const int c = CallInt("WordRecovery", {Text(u"progress")});
    const int d = CallInt("SaveFilePath", {Text(u"progress")});
    // The same seed replays the sequence, so the raw draws below must line up with the four calls
    // in the order they were made.
    std::srand(2019);
    EXPECT_EQ(a, std::rand() % 20);
    // Skips the value that SaveFilePath's "chart" drops. Four calls use five draws; without this
    // line b, c and d would each be compared with the draw before their own.
    std::rand();
    EXPECT_EQ(b, std::rand() % 5 + 5);
    EXPECT_EQ(c, std::rand() % 60 + 1);
    EXPECT_EQ(d, std::rand() % 60);
}

TEST_F(ShellFixture, PathRequestSalvagesListsAndRebuilds) {
    const std::string deck = WritePresentation("deck.pptx");
    EXPECT_EQ(CallInt("WordRecovery", {Utf8(deck)}), 1);
    // The cast shows that the .pptx ending selected the presentation repairer, not merely that
    // some repairer was made.
    auto* file = dynamic_cast<CPowerpoint*>(CurrentRepairer().get());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(platform::Utf16ToUtf8(file->workDir), Workspace());
    EXPECT_EQ(platform::Utf16ToUtf8(file->packagePath), deck);
    // Parts are listed relative to the workspace, with forward slashes and no leading one.
    EXPECT_NE(std::find(file->partList.begin(), file->partList.end(), u"ppt/slides/slide1.xml"),
              file->partList.end());
    EXPECT_TRUE(IsWellFormedXml(Workspace() + "[Content_Types].xml"))
        << "the cut-off content-type list was rebuilt";
}

TEST_F(ShellFixture, EachRequestStartsFromAnEmptiedWorkspace) {
    const std::string deck = WritePresentation("deck.pptx");
    ASSERT_EQ(CallInt("WordRecovery", {Utf8(deck)}), 1);
    // A stray file stands for the remains of an earlier package; if it survived, the next repair
    // would list it as a part and a saved copy could carry it.
    ASSERT_TRUE(platform::WriteWholeFile(Workspace() + "left-over.xml", "<x/>"));
    EXPECT_EQ(CallInt("WordRecovery", {Utf8(deck)}), 1);
    EXPECT_FALSE(platform::IsRegularFile(Workspace() + "left-over.xml"));
    // The deck's own part is back because the second request salvaged it again after the emptying.
    EXPECT_TRUE(platform::IsRegularFile(Workspace() + "ppt/presentation.xml"));
}

// Other letter case is a path, not a keyword: the request fails for want of
// an accepted ending, after the previous repairer and its files are gone.
TEST_F(ShellFixture, FailedRequestEmptiesSlotAndWorkspaceFirst) {
    const std::string deck = WritePresentation("deck.pptx");
    for (const char16_t* text : {u"Chart", u"PROGRESS", u"", u"deck.PPTX"}) {
        SCOPED_TRACE(platform::Utf16ToUtf8(text));
        // Every round begins with a good repair, so that there is a repairer and a file for the
        // failing request to remove.
        ASSERT_EQ(CallInt("WordRecovery", {Utf8(deck)}), 1);
        // Seeded after the repair and before the failing request: the "chart" call below must then
        // get the very first value of the sequence, which it would not if the path request had
        // drawn one.
        std::srand(11);
        EXPECT_EQ(CallInt("WordRecovery", {Text(text)}), 2);
        EXPECT_EQ(CurrentRepairer().get(), nullptr);
        EXPECT_FALSE(platform::IsRegularFile(Workspace() + "ppt/presentation.xml"));
        EXPECT_TRUE(platform::IsFolder(Workspace())) << "the workspace is emptied, not removed";
        const int next = CallInt("WordRecovery", {Text(u"chart")});
        std::srand(11);
        EXPECT_EQ(next, std::rand() % 20) << "a path request draws nothing";
    }
}

TEST_F(ShellFixture, UnreadablePackageGivesTwoAndNothingToSave) {
    EXPECT_EQ(CallInt("WordRecovery", {Utf8(scratch_ / "missing.pptx")}), 2);
    EXPECT_EQ(CurrentRepairer().get(), nullptr);
    // With no repairer in the slot, PackRepairedCopy gives up before it touches the output folder.
    EXPECT_EQ(CallInt("SaveFilePath", {Utf8(scratch_ / "out.pptx")}), 0);
    EXPECT_FALSE(platform::IsRegularFile(scratch_ / "out.pptx"));
}

TEST_F(ShellFixture, WordDocumentsAreAcceptedToo) {
    plexarc::testing::ZipBytes zip;
    zip.File("word/document.xml", "<w:document/>");
    ASSERT_TRUE(platform::WriteWholeFile(scratch_ / "text.docx", zip.Bytes()));
    // One part is enough for success: the main part is there, and the bookkeeping parts need only
    // not to have failed.
    EXPECT_EQ(CallInt("WordRecovery", {Utf8(scratch_ / "text.docx")}), 1);
    EXPECT_NE(dynamic_cast<CWordFile*>(CurrentRepairer().get()), nullptr);
}

// A document whose main part is lost cannot be rebuilt from its other parts:
// the request fails (the page says so) instead of offering an empty copy.
TEST_F(ShellFixture, LostMainPartIsAFailureNotASuccess) {
    plexarc::testing::ZipBytes zip;
    zip.File("word/styles.xml", "<w:styles/>");
    zip.File("docProps/core.xml", "<cp:coreProperties/>");
    ASSERT_TRUE(platform::WriteWholeFile(scratch_ / "lost.docx", zip.Bytes()));
    // The archive itself can be read, so the answer is not 2; the repairer is made, and
    // RepairSucceeded then turns the request down over the lost main part.
    EXPECT_EQ(CallInt("WordRecovery", {Utf8(scratch_ / "lost.docx")}), 0);
}

// Files that are not damaged packages get their own answers, the meanings of
// mendora-cli's statuses 3-5, never "damaged beyond repair" (0).
TEST_F(ShellFixture, InputsThatAreNotDamagedPackagesSayWhatTheyAre) {
    using mendora::testing::MakeCompoundFile;
    // All three names end in .pptx, so they pass the test of the ending and the bytes alone decide
    // the answer.
    const struct {
        const char* name;
        std::string bytes;
        int answer;
    } cases[] = {
        {"empty.pptx", "", kRequestEmpty},
        {"locked.pptx", MakeCompoundFile(mendora::testing::kEncrypted).bytes, kRequestEncrypted},
        {"old.pptx", MakeCompoundFile({{u"Root Entry", 5}, {u"PowerPoint Document", 2}}).bytes,
         kRequestOlderBinary},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(platform::WriteWholeFile(scratch_ / c.name, c.bytes));
        EXPECT_EQ(CallInt("WordRecovery", {Utf8(scratch_ / c.name)}), c.answer);
        // RefusalFor answers after the old repairer is destroyed and before a new one is made,
        // which leaves the slot empty.
        EXPECT_EQ(CurrentRepairer().get(), nullptr) << "nothing was salvaged";
    }
}

TEST_F(ShellFixture, RepairTellsWhatItRecovered) {
    EXPECT_EQ(CallInt("WordRecovery", {Utf8(WritePresentation("deck.pptx"))}), 1);
    EXPECT_EQ(Call("GetRecoveryReport", {Text(u"line")}), Utf8("Every part was recovered"));
    // Each part a row of its own, its name apart from what the report says of it.
    const std::string parts = Call("GetRecoveryReport", {Text(u"parts")}).ToTextUtf8();
    EXPECT_TRUE(parts.starts_with("[{") && parts.ends_with("}]")) << parts;
    EXPECT_NE(
        parts.find("{\"name\": \"[Content_Types].xml\", \"fate\": \"rebuilt\", \"detail\": \"\"}"),
        std::string::npos)
        << parts;
    EXPECT_NE(
        parts.find("{\"name\": \"ppt/slides/slide1.xml\", \"fate\": \"whole\", \"detail\": \"\"}"),
        std::string::npos)
        << parts;
}

// The repair runs on the worker: the call returns before it is done, and the
// answer arrives only through the user-interface loop.
TEST_F(ShellFixture, RepairIsAnsweredFromTheLoopNotDuringTheCall) {
    std::optional<Value> answer;
    // Dispatched directly with a callback of its own, so the test can look between the stages of
    // the call.
    ASSERT_TRUE(DispatchScriptCall("WordRecovery", std::vector{Utf8(WritePresentation("d.pptx"))},
                                   [&answer](const Value& v) { answer = v; }));
    EXPECT_FALSE(answer.has_value()) << "answered on the caller's thread";
    // Once the worker is idle the answer has been posted but not run; RunPosted then delivers it
    // on this thread.
    jobs_.WaitIdle();
    EXPECT_FALSE(answer.has_value()) << "answered from the worker";
    RunPosted();
    EXPECT_EQ(answer, Value::MakeInteger(1));
}

}  // namespace
}  // namespace mendora::shell
