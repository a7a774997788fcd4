// CreateOfficeFile_test.cpp -- which repairer a path gets, and what happens to the workspace
#include "CreateOfficeFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "CExcelFile.h"
#include "CPowerpoint.h"
#include "CWordFile.h"
#include "testing/Workspace.h"

namespace mendora {
namespace {

using testing::Workspace;

// Checks which repairer class a path yields and how the workspace is left after a refused, a
// failed and a successful salvage. The table test calls NewRepairerFor alone and lets KindOf
// reduce the object to an enum value that can be compared. The CreateOfficeFile tests pass their
// own temporary Workspace, so the program's real one is not involved. The last test points TMPDIR
// at a scratch folder to see where DefaultWorkspace creates its folder and with what mode.
enum class Kind { kNone, kPowerpoint, kWord, kExcel };

struct PathCase {
    std::u16string path;
    Kind kind;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PathCase. With it, a failing row shows its path as readable text.
void PrintTo(const PathCase& c, std::ostream* os) {
    *os << platform::Utf16ToUtf8(c.path);
}

// kNone covers both a null pointer and an object of some other class, so a kNone row does not by
// itself prove that the factory returned null.
Kind KindOf(const COfficeFile* file) {
    if (file == nullptr)
        return Kind::kNone;
    if (dynamic_cast<const CPowerpoint*>(file))
        return Kind::kPowerpoint;
    if (dynamic_cast<const CWordFile*>(file))
        return Kind::kWord;
    if (dynamic_cast<const CExcelFile*>(file))
        return Kind::kExcel;
    return Kind::kNone;
}

class Factory : public ::testing::TestWithParam<PathCase> {};

TEST_P(Factory, PicksTheRepairerByTheLastFourCharacters) {
    EXPECT_EQ(KindOf(NewRepairerFor(GetParam().path).get()), GetParam().kind);
}

// The short rows exercise the branch for four characters or fewer: "pptx" is compared whole and
// matches, while "ptx" and the empty path are compared whole and do not.
INSTANTIATE_TEST_SUITE_P(
    Table, Factory,
    ::testing::Values(
        PathCase{u"/d/deck.pptx", Kind::kPowerpoint}, PathCase{u"/d/deck.PPTX", Kind::kNone},
        PathCase{u"/d/deck.Pptx", Kind::kNone}, PathCase{u"/d/book.xlsx", Kind::kExcel},
        PathCase{u"/d/book.XLSX", Kind::kExcel}, PathCase{u"/d/book.Xlsx", Kind::kNone},
        PathCase{u"/d/text.docx", Kind::kWord}, PathCase{u"/d/text.DOCX", Kind::kNone},
        PathCase{u"/d/deck.pptm", Kind::kNone}, PathCase{u"pptx", Kind::kPowerpoint},
        PathCase{u"ptx", Kind::kNone}, PathCase{u"", Kind::kNone},
        PathCase{u"/d/notapptx", Kind::kPowerpoint}));

TEST(CreateOfficeFile, RefusedEndingLeavesTheWorkspaceAlone) {
    Workspace ws;
    ws.Add("old/part.xml");
    // This overload goes through FindPackageForm, so the refusal tested here is that of the form
    // lookup, not of the four-character rule.
    EXPECT_EQ(CreateOfficeFile(u"/d/deck.ppt", platform::Utf8ToUtf16(ws.Root())), nullptr);
    EXPECT_EQ(ws.Read("old/part.xml"), "<x/>");
}

TEST(CreateOfficeFile, MissingFileGivesNoneAfterTheWorkspaceWasEmptied) {
    Workspace ws;
    ws.Add("old/part.xml");
    // The path names a valid form, so the failure comes from unpacking, which runs after the
    // folder has been emptied.
    EXPECT_EQ(CreateOfficeFile(u"/nonexistent/deck.pptx", platform::Utf8ToUtf16(ws.Root())),
              nullptr);
    EXPECT_FALSE(platform::IsFolder(ws / "old"));
}

TEST(CreateOfficeFile, SalvagesIntoAnEmptiedWorkspace) {
    Workspace ws;
    // One nested file and one at the top level, so that both the removal of folders and that of
    // plain files are checked below.
    ws.AddAll({"stale/deep/er/part.xml", "stale.xml"});
    const std::u16string sample =
        platform::Utf8ToUtf16(MENDORA_TESTDATA_DIR "/../../../tests/fixtures/damaged-sample.pptx");
    const auto file = CreateOfficeFile(sample, platform::Utf8ToUtf16(ws.Root()));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(KindOf(file.get()), Kind::kPowerpoint);
    EXPECT_EQ(file->packagePath, sample);
    EXPECT_FALSE(platform::IsFolder(ws / "stale"));
    EXPECT_FALSE(platform::IsRegularFile(ws / "stale.xml"));
    EXPECT_TRUE(platform::IsRegularFile(ws / "ppt/presentation.xml"));
}

TEST(DefaultWorkspace, IsCorvalenInThePrivateTemporaryFolder) {
    platform::testing::ScratchFolder tmp;
    const char* old = std::getenv("TMPDIR");
    // The value is copied because setenv may invalidate the pointer that getenv returned.
    const std::string saved = old ? old : "";
    ::setenv("TMPDIR", tmp.Path().c_str(), 1);
    std::string err;
    const auto workspace = DefaultWorkspace(&err);
    // Restored before the assertion below, which would leave the test on failure with TMPDIR still
    // redirected. A variable that was unset is unset again, not set to an empty string.
    old ? ::setenv("TMPDIR", saved.c_str(), 1) : ::unsetenv("TMPDIR");
    ASSERT_TRUE(workspace) << err;
    EXPECT_EQ(platform::Utf16ToUtf8(*workspace),
              tmp.Path() + "/mendora-" + std::to_string(::geteuid()) + "/CORVALEN/");
    struct stat st {};
    ASSERT_EQ(::lstat(platform::Utf16ToUtf8(*workspace).c_str(), &st), 0);
    // The mask drops the file-type bits that st_mode also carries, leaving the permissions alone:
    // everything for the owner, nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

}  // namespace
}  // namespace mendora
