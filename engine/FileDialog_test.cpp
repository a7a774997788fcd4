// FileDialog_test.cpp -- filter strings, case-free patterns, default extension, test answers
#include "FileDialog.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>

namespace engine {
namespace {

// Checks the text helpers behind the file dialogs, without opening one: filter parsing, pattern
// rewriting, the default extension, and the file of prepared answers, where each call must consume
// exactly one line.
TEST(FileDialog, FilterStringsGiveNamedPatternLists) {
    std::vector<FileFilter> filters =
        ParseFilter("Microsoft PowerPoint (*.pptx)|*.pptx|All|*.a;;*.b|Dangling");
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[0].name, "Microsoft PowerPoint (*.pptx)");
    EXPECT_EQ(filters[0].patterns, std::vector<std::string>{"*.pptx"});
    EXPECT_EQ(filters[1].name, "All");
    EXPECT_EQ(filters[1].patterns, (std::vector<std::string>{"*.a", "*.b"}));
    EXPECT_TRUE(ParseFilter("").empty());
}

TEST(FileDialog, PatternsMatchEitherCase) {
    EXPECT_EQ(CaseFreePattern("*.pptx"), "*.[pP][pP][tT][xX]");
    // The digit stays bare and the capital Z gives the same pair a small z would.
    EXPECT_EQ(CaseFreePattern("*.7Z"), "*.7[zZ]");
}

TEST(FileDialog, DefaultExtensionOnlyForNamesWithoutADot) {
    struct Case {
        const char* path;
        const char* extension;
        const char* result;
    } cases[] = {
        {"/d/report", "pptx", "/d/report.pptx"},
        {"/d/report.pptx", "pptx", "/d/report.pptx"},
        {"/d/Q3.final", "pptx", "/d/Q3.final"},
        {"/d.x/report", "pptx", "/d.x/report.pptx"},  // a dot in a folder does not count
        {"/d/report", "", "/d/report"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(WithDefaultExtension(c.path, c.extension), c.result);
    }
}

TEST(FileDialog, TestAnswersAreTakenOneLineAtATime) {
    char path[] = "/tmp/engine-answers-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    // Covers three line forms: one ending in "\r\n", a blank one, and a last one with no line end.
    std::ofstream(path) << "/a/b.pptx\r\n\nfile:///c.pptx";
    EXPECT_EQ(TakeFirstLine(path), std::optional<std::string>("/a/b.pptx"));
    EXPECT_EQ(TakeFirstLine(path), std::optional<std::string>(""));
    EXPECT_EQ(TakeFirstLine(path), std::optional<std::string>("file:///c.pptx"));
    // The file still exists here but is empty; after unlink the same result comes from failing to
    // open it.
    EXPECT_EQ(TakeFirstLine(path), std::nullopt);
    unlink(path);
    EXPECT_EQ(TakeFirstLine(path), std::nullopt);
}

}  // namespace
}  // namespace engine
