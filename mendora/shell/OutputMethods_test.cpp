// OutputMethods_test.cpp -- packing, copying, the output folder and its cleaning
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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

class OutputMethods : public testing::ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        output_ = scratch_ / "Output/";
        ASSERT_TRUE(platform::MakeFolder(output_));
    }
    // Repairs a presentation and packs it into the output folder.
    std::string SaveRepairedCopy(const std::string& name) {
        EXPECT_EQ(CallInt("WordRecovery", {Utf8(WritePresentation("deck.pptx"))}), 1);
        EXPECT_EQ(CallInt("SaveFilePath", {Utf8(output_ + name)}), 1);
        return output_ + name;
    }
    bool IsLink(const std::string& path) const {
        struct stat st {};
        return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    }
    std::string output_;
};

TEST_F(OutputMethods, SavedCopyIsAWholePackageAndHidden) {
    const std::string copy = SaveRepairedCopy("Repair_20261215.pptx");
    EXPECT_EQ(GetFileAttributeWord(copy), platform::kAttributeArchive | platform::kAttributeHidden);
    std::vector<std::string> names;
    for (const auto& entry : plexarc::testing::ReadZip(copy)) {
        names.push_back(entry.name);
    }
    EXPECT_NE(std::find(names.begin(), names.end(), "ppt/slides/slide1.xml"), names.end());
    EXPECT_EQ(CurrentRepairer()->outputPath, copy);
}

TEST_F(OutputMethods, SaveDoesNotReplaceWhatIsNotAFile) {
    ASSERT_EQ(CallInt("WordRecovery", {Utf8(WritePresentation("deck.pptx"))}), 1);
    ASSERT_TRUE(WriteWholeFile(scratch_ / "elsewhere", "keep"));
    ASSERT_EQ(::symlink((scratch_ / "elsewhere").c_str(), (output_ + "link.pptx").c_str()), 0);
    ASSERT_TRUE(platform::MakeFolder(output_ + "folder.pptx"));
    EXPECT_EQ(CallInt("SaveFilePath", {Utf8(output_ + "link.pptx")}), 0);
    EXPECT_EQ(CallInt("SaveFilePath", {Utf8(output_ + "folder.pptx")}), 0);
    EXPECT_TRUE(IsLink(output_ + "link.pptx"));
    EXPECT_EQ(ReadWholeFile(scratch_ / "elsewhere"), "keep");
    EXPECT_TRUE(IsFolder(output_ + "folder.pptx"));
}

TEST_F(OutputMethods, CopyOfTheHiddenCopyIsVisibleWithArchiveAlone) {
    const std::string copy = SaveRepairedCopy("Repair_1.pptx");
    ASSERT_TRUE(WriteWholeFile(scratch_ / "saved.pptx", "an older save"));
    EXPECT_EQ(CallInt("CopyRepairFile", {Utf8(copy), Utf8(scratch_ / "saved.pptx")}), 1);
    EXPECT_EQ(GetFileAttributeWord(scratch_ / "saved.pptx"), platform::kAttributeArchive);
    EXPECT_EQ(ReadWholeFile(scratch_ / "saved.pptx"), ReadWholeFile(copy));
    EXPECT_EQ(GetFileAttributeWord(copy), 0x22u) << "the source stays hidden";
}

TEST_F(OutputMethods, CopyOfAVisibleFileComesOutHidden) {
    // The toggle flips whatever the copy carried; a plain source gives a hidden target.
    ASSERT_TRUE(WriteWholeFile(scratch_ / "plain", "x"));
    EXPECT_EQ(CallInt("CopyRepairFile", {Utf8(scratch_ / "plain"), Utf8(scratch_ / "out")}), 1);
    EXPECT_EQ(GetFileAttributeWord(scratch_ / "out"), 0x22u);
}

TEST_F(OutputMethods, RefusedCopiesLeaveEverythingAsItWas) {
    const std::string copy = SaveRepairedCopy("Repair_2.pptx");
    ASSERT_TRUE(WriteWholeFile(scratch_ / "hidden.pptx", "keep"));
    ASSERT_TRUE(SetFileAttributeWord(scratch_ / "hidden.pptx", 0x22));
    ASSERT_EQ(::mkfifo((scratch_ / "fifo.pptx").c_str(), 0600), 0);
    const struct {
        std::string source, target;
    } cases[] = {
        {"", scratch_ / "new.pptx"},
        {copy, ""},
        {scratch_ / "missing.pptx", scratch_ / "new.pptx"},
        {copy, scratch_ / "no-such-folder/new.pptx"},
        {copy, scratch_ / "hidden.pptx"},
        {copy, scratch_ / "fifo.pptx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source + " -> " + c.target);
        EXPECT_EQ(CallInt("CopyRepairFile", {Utf8(c.source), Utf8(c.target)}), 0);
    }
    EXPECT_FALSE(IsRegularFile(scratch_ / "new.pptx"));
    EXPECT_EQ(ReadWholeFile(scratch_ / "hidden.pptx"), "keep");
    struct stat st {};
    ASSERT_EQ(::lstat((scratch_ / "fifo.pptx").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(OutputMethods, CreateFolderDirMakesOneNewLevelOnly) {
    EXPECT_EQ(CallInt("CreateFolderDir", {Utf8(scratch_ / "Fresh")}), 1);
    EXPECT_TRUE(IsFolder(scratch_ / "Fresh"));
    struct stat st {};
    ASSERT_EQ(::stat((scratch_ / "Fresh").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "the repaired copies are nobody else's business";
    EXPECT_EQ(CallInt("CreateFolderDir", {Utf8(scratch_ / "Fresh")}), 0) << "it exists now";
    EXPECT_EQ(CallInt("CreateFolderDir", {Utf8(scratch_ / "Parent/Child/")}), 0);
    EXPECT_FALSE(IsFolder(scratch_ / "Parent"));
    EXPECT_EQ(CallInt("CreateFolderDir", {Text(u"")}), 0);
}

TEST_F(OutputMethods, CloseWithZeroOnlyEmptiesTheWorkspace) {
    const std::string copy = SaveRepairedCopy("Repair_3.pptx");
    const std::string record = SalvageRecordOf(platform::Utf8ToUtf16(Workspace()));
    ASSERT_TRUE(IsRegularFile(record)) << "the salvage leaves its record beside the workspace";
    EXPECT_TRUE(Call("Close", {Value::MakeInteger(0)}).IsUndefined());
    EXPECT_FALSE(IsRegularFile(Workspace() + "ppt/presentation.xml"));
    EXPECT_FALSE(IsRegularFile(record)) << "it names the user's parts: it goes with them";
    EXPECT_TRUE(IsFolder(Workspace()));
    EXPECT_TRUE(IsRegularFile(copy));
    EXPECT_NE(CurrentRepairer().get(), nullptr) << "the repairer stays in its slot";
}

TEST_F(OutputMethods, NothingIsPackedAfterCloseEmptiedTheWorkspace) {
    SaveRepairedCopy("Repair_5.pptx");
    Call("Close", {Value::MakeInteger(0)});
    EXPECT_EQ(CallInt("SaveFilePath", {Utf8(output_ + "Repair_6.pptx")}), 0);
    EXPECT_FALSE(IsRegularFile(output_ + "Repair_6.pptx"));
}

TEST_F(OutputMethods, CloseWithTheFolderDeletesArchiveFilesOnly) {
    const std::string copy = SaveRepairedCopy("Repair_4.pptx");
    ASSERT_TRUE(WriteWholeFile(output_ + "plain.txt", "archive bit by default"));
    ASSERT_TRUE(WriteWholeFile(output_ + "no-archive.txt", "stays"));
    ASSERT_TRUE(SetFileAttributeWord(output_ + "no-archive.txt", platform::kAttributeReadOnly));
    ASSERT_TRUE(platform::MakeFolder(output_ + "sub"));
    ASSERT_TRUE(WriteWholeFile(output_ + "sub/inner.pptx", "not entered"));
    ASSERT_TRUE(WriteWholeFile(scratch_ / "target", "keep"));
    ASSERT_EQ(::symlink((scratch_ / "target").c_str(), (output_ + "link").c_str()), 0);
    for (int round = 0; round < 2; ++round) {  // twice in a row does no harm
        EXPECT_TRUE(Call("Close", {Utf8(output_)}).IsUndefined());
    }
    EXPECT_FALSE(IsRegularFile(copy));
    EXPECT_FALSE(IsRegularFile(output_ + "plain.txt"));
    EXPECT_FALSE(IsLink(output_ + "link")) << "a link is removed itself";
    EXPECT_EQ(ReadWholeFile(scratch_ / "target"), "keep");
    EXPECT_TRUE(IsRegularFile(output_ + "no-archive.txt"));
    EXPECT_TRUE(IsRegularFile(output_ + "sub/inner.pptx"));
    EXPECT_TRUE(IsFolder(output_));
    EXPECT_FALSE(IsRegularFile(Workspace() + "ppt/presentation.xml"));
}

// A folder text without its final separator names the same folder; it never
// makes "<folder><name>" paths that would hit files beside the folder.
TEST_F(OutputMethods, CloseWithoutFinalSeparatorStaysInsideTheFolder) {
    ASSERT_TRUE(WriteWholeFile(output_ + "a.pptx", "x"));
    ASSERT_TRUE(WriteWholeFile(scratch_ / "Outputa.pptx", "beside"));
    Call("Close", {Utf8(scratch_ / "Output")});
    EXPECT_FALSE(IsRegularFile(output_ + "a.pptx"));
    EXPECT_EQ(ReadWholeFile(scratch_ / "Outputa.pptx"), "beside");
}

TEST_F(OutputMethods, CloseDoesNotWalkThroughALinkedFolder) {
    ASSERT_TRUE(WriteWholeFile(output_ + "a.pptx", "x"));
    ASSERT_EQ(::symlink(output_.c_str(), (scratch_ / "linked").c_str()), 0);
    Call("Close", {Utf8(scratch_ / "linked/")});
    EXPECT_TRUE(IsRegularFile(output_ + "a.pptx"));
    Call("Close", {Utf8(scratch_ / "missing/")});  // nothing to do, nothing breaks
}

}  // namespace
}  // namespace mendora::shell
