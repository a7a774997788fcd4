// OutputMethods_test.cpp -- packing, copying, the output folder, closing and what a run leaves
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>
#include <optional>

#include "NativeMethods.h"
#include "SalvageNotes.h"
#include "platform/FileAttributes.h"
#include "plexarc/testing/ReadZip.h"
#include "testing/ShellFixture.h"

namespace mendora::shell {
namespace {

using platform::GetFileAttributeWord;
using platform::IsFolder;
using platform::IsRegularFile;
using platform::ReadWholeFile;
using platform::SetFileAttributeWord;
using platform::WriteWholeFile;
using testing::Text;
using testing::Utf8;

// Runs the native methods against a scratch output folder and checks both their answers and what
// is left on disk. Tests usually repair a small presentation, which fills the workspace, then pack
// it into a copy, and then try a refusal, a close or a new claim. Work goes through the fixture's
// job queue, so a test waits for it to fall idle before it looks at files that a job removes. The
// folder is compared with its scratch path before it is made; a mismatch ends the set-up, and the
// test body does not run.
class OutputMethods : public testing::ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        output_ = Output();
        ASSERT_EQ(output_, scratch_ / "data/Corvalen Powerpoint Repair Refixa/");
        ASSERT_TRUE(MakeOutputFolder());
    }
    // Repairs a presentation and packs it into the output folder.
    std::string SaveRepairedCopy(const std::string& name) {
        // EXPECT and not ASSERT, since a fatal assertion can only be used in a function that
        // returns void. A failure here is recorded and the test goes on.
        EXPECT_EQ(CallInt("WordRecovery", {Utf8(WritePresentation("deck.pptx"))}), 1);
        EXPECT_EQ(CallInt("SaveFilePath", {Utf8(output_ + name)}), 1);
        return output_ + name;
    }
    bool IsLink(const std::string& path) const {
        struct stat st {};
        // lstat looks at the link itself; stat would follow it and report the target's type.
        return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    }
    std::string output_;
};

TEST_F(OutputMethods, SavedCopyIsAWholePackageAndHidden) {
    const std::string copy = SaveRepairedCopy("Repair_20261215.pptx");
    // The two bits together are 0x22, the word other tests here write out as a number.
    EXPECT_EQ(GetFileAttributeWord(copy), platform::kAttributeArchive | platform::kAttributeHidden);
    std::vector<std::string> names;
    for (const auto& entry : plexarc::testing::ReadZip(copy)) {
        names.push_back(entry.name);
    }
    EXPECT_NE(std::find(names.begin(), names.end(), "ppt/slides/slide1.xml"), names.end());
    EXPECT_EQ(CurrentRepairer()->outputPath, copy);
    // Nothing of the finished pack may stay behind under its name in the staging folder.
    EXPECT_FALSE(IsRegularFile(output_ + ".staging/Repair_20261215.pptx"));
}

// The page names the copy; it never chooses the folder it lands in.
TEST_F(OutputMethods, PackingWritesOnlyPlainNamesInTheOutputFolder) {
    // With a repaired workspace ready to pack, each 0 below comes from the path and not from a
    // missing repair.
    ASSERT_EQ(CallInt("WordRecovery", {Utf8(WritePresentation("deck.pptx"))}), 1);
    // The first and last paths lack the folder's prefix. The others have it but leave
    // "../escaped.pptx", "sub/x.pptx", an empty name or "..", none of them a plain name.
    for (const std::string& path :
         {scratch_ / "elsewhere.pptx", output_ + "../escaped.pptx", output_ + "sub/x.pptx", output_,
          output_ + "..", std::string("relative.pptx")}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(CallInt("SaveFilePath", {Utf8(path)}), 0);
    }
    EXPECT_FALSE(IsRegularFile(scratch_ / "elsewhere.pptx"));
    // This is where "../escaped.pptx" would land, one level above the output folder.
    EXPECT_FALSE(IsRegularFile(scratch_ / "data/escaped.pptx"));
}

TEST_F(OutputMethods, SaveDoesNotReplaceWhatIsNotAFile) {
    ASSERT_EQ(CallInt("WordRecovery", {Utf8(WritePresentation("deck.pptx"))}), 1);
    ASSERT_TRUE(WriteWholeFile(scratch_ / "elsewhere", "keep"));
    // Both "link.pptx" and "folder.pptx" are plain names, so the path check lets them through and
    // the refusal has to come from what already stands there.
    ASSERT_EQ(::symlink((scratch_ / "elsewhere").c_str(), (output_ + "link.pptx").c_str()), 0);
    ASSERT_TRUE(platform::MakeFolder(output_ + "folder.pptx"));
    EXPECT_EQ(CallInt("SaveFilePath", {Utf8(output_ + "link.pptx")}), 0);
    EXPECT_EQ(CallInt("SaveFilePath", {Utf8(output_ + "folder.pptx")}), 0);
    EXPECT_TRUE(IsLink(output_ + "link.pptx"));
    // Writing through the link would have changed this file, even with the link itself still in
    // place.
    EXPECT_EQ(ReadWholeFile(scratch_ / "elsewhere"), "keep");
    EXPECT_TRUE(IsFolder(output_ + "folder.pptx"));
}

// Without a save dialog of this run, or with a source that is not this run's
// copy, nothing is copied: a page cannot copy any readable file anywhere.
TEST_F(OutputMethods, CopyTakesOnlyThisRunsCopyToAChosenPath) {
    // A real copy must exist, so that the first case can fail only because its target was never
    // chosen.
    const std::string copy = SaveRepairedCopy("Repair_1.pptx");
    ASSERT_TRUE(WriteWholeFile(scratch_ / "secret", "not yours"));
    const struct {
        std::string source, target;
    } cases[] = {
        {copy, scratch_ / "saved.pptx"},  // never chosen in a save dialog
        {scratch_ / "secret", scratch_ / "saved.pptx"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source + " -> " + c.target);
        EXPECT_EQ(Call("CopyRepairFile", {Utf8(c.source), Utf8(c.target)}), Value::MakeInteger(0));
    }
    EXPECT_FALSE(IsRegularFile(scratch_ / "saved.pptx"));
    EXPECT_EQ(GetFileAttributeWord(copy), 0x22u) << "a refused copy changes nothing";
}

TEST_F(OutputMethods, CreateFolderDirMakesOnlyTheOutputFolderAndItsParents) {
    // Only the last level goes, and rmdir would fail if it held anything. Its parent stays, so the
    // one level that CreateFolderDir makes is enough to bring it back.
    ASSERT_EQ(::rmdir(output_.c_str()), 0);
    EXPECT_EQ(CallInt("CreateFolderDir", {Utf8(scratch_ / "Fresh")}), 0);
    EXPECT_FALSE(IsFolder(scratch_ / "Fresh"));
    // A folder below the output folder is neither that folder nor above it, so it is refused
    // before its missing parent matters.
    EXPECT_EQ(CallInt("CreateFolderDir", {Utf8(output_ + "sub/")}), 0);
    EXPECT_EQ(CallInt("CreateFolderDir", {Utf8(output_)}), 1);
    struct stat st {};
    ASSERT_EQ(::stat(output_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "the repaired copies are nobody else's business";
    EXPECT_EQ(CallInt("CreateFolderDir", {Utf8(output_)}), 0) << "it exists now";
    EXPECT_EQ(CallInt("CreateFolderDir", {Text(u"")}), 0);
}

TEST_F(OutputMethods, CloseWithZeroOnlyEmptiesTheWorkspace) {
    const std::string copy = SaveRepairedCopy("Repair_3.pptx");
    // The record lies outside the workspace folder, so emptying that folder alone would leave it
    // behind.
    const std::string record = SalvageRecordOf(platform::Utf8ToUtf16(Workspace()));
    ASSERT_TRUE(IsRegularFile(record)) << "the salvage leaves its record beside the workspace";
    EXPECT_TRUE(Call("Close", {Value::MakeInteger(0)}).IsUndefined());
    // Close may return before the worker has emptied the workspace; looking sooner would be a
    // race.
    jobs_.WaitIdle();
    EXPECT_FALSE(IsRegularFile(Workspace() + "ppt/presentation.xml"));
    EXPECT_FALSE(IsRegularFile(record)) << "it names the user's parts: it goes with them";
    EXPECT_TRUE(IsFolder(Workspace()));
    EXPECT_TRUE(IsRegularFile(copy));
}

// Once the window has closed, a late request of its page does nothing.
TEST_F(OutputMethods, NothingIsRepairedOrPackedAfterClose) {
    // The repair and the pack both succeed first, which shows that the zeros below are due to
    // Close.
    SaveRepairedCopy("Repair_5.pptx");
    Call("Close", {Value::MakeInteger(0)});
    EXPECT_EQ(CallInt("SaveFilePath", {Utf8(output_ + "Repair_6.pptx")}), 0);
    EXPECT_EQ(CallInt("WordRecovery", {Utf8(WritePresentation("again.pptx"))}), 0);
    jobs_.WaitIdle();
    EXPECT_FALSE(IsRegularFile(output_ + "Repair_6.pptx"));
    // Fails if Close left the first repair's parts or if the late request unpacked new ones.
    EXPECT_FALSE(IsRegularFile(Workspace() + "ppt/presentation.xml"));
}

// A pack still waiting for the worker when the window closes never runs, and
// its page hears that nothing was done.
TEST_F(OutputMethods, PackWaitingWhenClosedNeverRuns) {
    ASSERT_EQ(CallInt("WordRecovery", {Utf8(WritePresentation("deck.pptx"))}), 1);
    std::promise<void> gate;
    // This job holds the worker until the gate opens, so the pack sent next has to wait behind it.
    // The shared future can be copied along with the closure.
    jobs_.Run({.work =
                   [opened = gate.get_future().share()] {
                       opened.wait();
                       return 0;
                   },
               .undo = nullptr,
               .done = nullptr,
               .refused = 0});
    std::optional<Value> packed;
    // Dispatched directly, because CallInt hands back the answer and none can be expected while
    // the gate is shut.
    ASSERT_TRUE(DispatchScriptCall("SaveFilePath", std::vector{Utf8(output_ + "Repair_7.pptx")},
                                   [&packed](const Value& v) { packed = v; }));
    // Closing must come before the gate opens; the other way round the pack could run first and
    // the test would prove nothing.
    Call("Close", {Utf8(output_)});
    gate.set_value();
    jobs_.WaitIdle();
    // WaitIdle lets the worker finish, and RunPosted then runs on this thread what was posted to
    // it. Before that, packed may still be empty.
    RunPosted();
    EXPECT_EQ(packed, Value::MakeInteger(0)) << "a closed run reports nothing done";
    EXPECT_FALSE(IsRegularFile(output_ + "Repair_7.pptx"));
    EXPECT_FALSE(IsRegularFile(Workspace() + "ppt/presentation.xml"));
}

TEST_F(OutputMethods, CloseRemovesOnlyWhatTheProgramMade) {
    const std::string copy = SaveRepairedCopy("Repair_4.pptx");
    ASSERT_TRUE(WriteWholeFile(output_ + "plain.txt", "the user's, no attribute word"));
    ASSERT_TRUE(WriteWholeFile(output_ + "no-archive.txt", "stays"));
    // This file has an attribute word but no hidden bit, so the mere presence of a word must not
    // get it removed.
    ASSERT_TRUE(SetFileAttributeWord(output_ + "no-archive.txt", platform::kAttributeReadOnly));
    ASSERT_TRUE(WriteWholeFile(output_ + "left.pptx", "an earlier run's hidden copy"));
    // This name was never remembered in this run, so the hidden bit in 0x22 is the only reason to
    // remove it.
    ASSERT_TRUE(SetFileAttributeWord(output_ + "left.pptx", 0x22));
    ASSERT_TRUE(platform::MakeFolder(output_ + "sub"));
    ASSERT_TRUE(WriteWholeFile(output_ + "sub/inner.pptx", "not entered"));
    ASSERT_TRUE(WriteWholeFile(scratch_ / "target", "keep"));
    // The target carries the hidden mark on purpose: a check that followed the link would read
    // 0x22 and take the link for a copy.
    ASSERT_TRUE(SetFileAttributeWord(scratch_ / "target", 0x22));
    ASSERT_EQ(::symlink((scratch_ / "target").c_str(), (output_ + "link").c_str()), 0);
    for (int round = 0; round < 2; ++round) {  // twice in a row does no harm
        // Text instead of the integer 0 asks for the copies to be removed. It is not used as a
        // path, which is why a folder that does not exist will do.
        EXPECT_TRUE(Call("Close", {Utf8("/any/text/selects/the/output/folder")}).IsUndefined());
    }
    EXPECT_FALSE(IsRegularFile(copy));
    EXPECT_FALSE(IsRegularFile(output_ + "left.pptx"));
    EXPECT_TRUE(IsRegularFile(output_ + "plain.txt"));
    EXPECT_TRUE(IsRegularFile(output_ + "no-archive.txt"));
    EXPECT_TRUE(IsLink(output_ + "link")) << "a link is not something the program made";
    EXPECT_EQ(ReadWholeFile(scratch_ / "target"), "keep");
    // The list holds only names right inside the folder, and "sub" is not a regular file, so it is
    // neither entered nor removed.
    EXPECT_TRUE(IsRegularFile(output_ + "sub/inner.pptx"));
    EXPECT_TRUE(IsFolder(output_));
}

// A run killed before its closing handler leaves its workspace and hidden
// copies; the next instance removes them when it claims the lock.
TEST_F(OutputMethods, FirstClaimRemovesWhatAKilledRunLeft) {
    const std::string copy = SaveRepairedCopy("Repair_8.pptx");
    ForgetMadeCopy("Repair_8.pptx");  // as a new process would: only the mark is left
    // A pack cut short leaves its file one level down, where the removal of hidden copies does not
    // look; emptying the staging folder has to take it.
    ASSERT_TRUE(WriteWholeFile(output_ + ".staging/Repair_9.pptx.a1b2c3", "half packed"));
    ASSERT_TRUE(WriteWholeFile(output_ + "user.pptx", "stays"));
    // The answer 0 means that no other instance runs, and this first claim is what starts the
    // clean-up.
    ASSERT_EQ(CallInt("SciterCallC", {Text(u"call")}), 0);
    jobs_.WaitIdle();
    EXPECT_FALSE(IsRegularFile(copy));
    EXPECT_FALSE(IsRegularFile(output_ + ".staging/Repair_9.pptx.a1b2c3"));
    EXPECT_FALSE(IsRegularFile(Workspace() + "ppt/presentation.xml"));
    // It has no attribute word and is not in this run's list, so nothing marks it as the program's
    // own.
    EXPECT_TRUE(IsRegularFile(output_ + "user.pptx"));
}

}  // namespace
}  // namespace mendora::shell
