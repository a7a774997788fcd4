// EntryName_test.cpp -- names that may not leave the folder, and the folders a name needs
#include "EntryName.h"

#include <gtest/gtest.h>

namespace plexarc {
namespace {

struct NameCase {
    const char* name;
    bool contained;
};
// The quotes keep the empty name visible in a failure message.
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << '"' << c.name << '"';
}

class Containment : public ::testing::TestWithParam<NameCase> {};

TEST_P(Containment, Decides) {
    EXPECT_EQ(IsContainedName(GetParam().name), GetParam().contained);
}

// The accepted rows hold dots that are not a whole ".." component. The refused ones put ".."
// first, in the middle and last, with each separator and with both mixed, since a check that split
// on "/" alone would miss "a/..\\x". The final two start with a separator.
INSTANTIATE_TEST_SUITE_P(
    Table, Containment,
    ::testing::Values(NameCase{"ppt/slides/slide1.xml", true}, NameCase{"_rels/.rels", true},
                      NameCase{"a/..b/c..", true}, NameCase{"...", true}, NameCase{"", true},
                      NameCase{"..", false}, NameCase{"../x.xml", false},
                      NameCase{"a/../../x.xml", false}, NameCase{"a/..", false},
                      NameCase{"..\\x.xml", false}, NameCase{"a\\..\\..\\x.xml", false},
                      NameCase{"a/..\\x", false}, NameCase{"/etc/passwd", false},
                      NameCase{"\\abs\\x.xml", false}));

TEST(EntryName, FoldersOnPathAreTheComponentsBeforeTheLast) {
    using V = std::vector<std::string_view>;
    EXPECT_EQ(FoldersOnPath("[Content_Types].xml"), V{});
    EXPECT_EQ(FoldersOnPath("ppt/slides/slide1.xml"), (V{"ppt", "slides"}));
    // The slash closes the folder entry's own name, so it counts as a folder to make.
    EXPECT_EQ(FoldersOnPath("_rels/"), V{"_rels"});
    EXPECT_EQ(FoldersOnPath("a.b/c/d"), (V{"a.b", "c"})) << "a dotted folder is still a folder";
    // The doubled slash yields an empty component, which is dropped.
    EXPECT_EQ(FoldersOnPath("a//b/x"), (V{"a", "b"}));
}

TEST(EntryName, FolderEntriesEndWithSlash) {
    EXPECT_TRUE(IsFolderEntryName("ppt/"));
    EXPECT_FALSE(IsFolderEntryName("ppt"));
    // back() on an empty view is undefined, so the function has to test for emptiness first.
    EXPECT_FALSE(IsFolderEntryName(""));
}

}  // namespace
}  // namespace plexarc
