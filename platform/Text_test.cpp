// Text_test.cpp -- letter case, extensions and trailing separators
#include "Text.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Tables and single cases pin down the text helpers at their edges: characters just outside A to
// Z, letters beyond ASCII, dots in folder names, empty input and paths made of slashes alone.
// Narrow and wide overloads are both exercised, since callers may hold either. Nothing here
// touches the file system.
TEST(Text, LowerAsciiTouchesOnlyAsciiCapitals) {
    EXPECT_EQ(LowerAscii(std::string_view("xl/WorkBook.XML")), "xl/workbook.xml");
    // Bytes of other scripts stay as they are, whatever the locale says.
    EXPECT_EQ(LowerAscii(std::string_view("\xC3\x89T\xC3\x89")), "\xC3\x89t\xC3\x89");
    // "@" and "[" sit directly before "A" and after "Z", so an off-by-one in the range test would
    // change them.
    EXPECT_EQ(LowerAscii(std::u16string_view(u"\u00C9Z@[")), u"\u00C9z@[");
}

TEST(Text, EqualityIgnoresOnlyAsciiCase) {
    EXPECT_TRUE(EqualsIgnoringAsciiCase(std::string_view("PPT/Slides"), "ppt/slides"));
    // One text is a prefix of the other, so only the length comparison can tell them apart.
    EXPECT_FALSE(EqualsIgnoringAsciiCase(std::string_view("ppt/slide"), "ppt/slides"));
    // These are the capital and small form of one accented letter; outside ASCII they must count
    // as different.
    EXPECT_FALSE(EqualsIgnoringAsciiCase(std::u16string_view(u"\u00C9"), u"\u00E9"));
    EXPECT_TRUE(EqualsIgnoringAsciiCase(std::u16string_view(u"StringFileInfo"), u"stringfileinfo"));
}

TEST(Text, ExtensionIsAfterTheLastDotOfTheLastSegment) {
    const struct {
        std::string_view name, extension;
    } cases[] = {
        {"ppt/media/image1.png", "png"},
        {"a.tar.gz", "gz"},
        {"ppt.d/media/image2", ""},
        {"docProps/app", ""},
        {"_rels/.rels", "rels"},
        {"trailing.", ""},
        {"Thumbs.db", "db"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExtensionOf(c.name), c.extension) << c.name;
        // Widening char by char is a correct conversion only while the table holds nothing but
        // ASCII.
        const std::u16string wide(c.name.begin(), c.name.end());
        const std::u16string wideExtension(c.extension.begin(), c.extension.end());
        EXPECT_EQ(ExtensionOf(std::u16string_view(wide)), wideExtension) << c.name;
    }
}

TEST(Text, TrailingSeparatorsGoButTheRootStays) {
    EXPECT_EQ(WithoutTrailingSeparators("/tmp/x//"), "/tmp/x");
    EXPECT_EQ(WithoutTrailingSeparators("/"), "/");
    // Slashes are taken off until one is left, so a path of nothing but slashes ends as the root.
    EXPECT_EQ(WithoutTrailingSeparators("///"), "/");
    EXPECT_EQ(WithoutTrailingSeparators("rel"), "rel");
    EXPECT_EQ(WithoutTrailingSeparators(""), "");
}

// A name from a page is joined to a folder the program owns: none that passes
// may lead out of it or name the folder itself.
TEST(Text, PlainNamesStayInsideTheirFolder) {
    // Dots are refused only when they make up exactly "." or ".."; "..." and "..x" are ordinary
    // entries.
    for (const std::string_view name : {"Repair_14_05_09.pptx", "...", ".hidden", "a b", "..x"}) {
        EXPECT_TRUE(IsPlainName(name)) << name;
    }
    for (const std::string_view name :
         {std::string_view(""), std::string_view("."), std::string_view(".."),
          std::string_view("../Documents"), std::string_view("a/b"), std::string_view("/"),
          std::string_view("a\0b", 3)}) {
        // The last name carries its length, 3, because a view built from the literal alone would
        // end at the NUL and pass as "a".
        EXPECT_FALSE(IsPlainName(name)) << name;
    }
}

TEST(Text, FolderAndFileNameSplitAtTheLastSlash) {
    const struct {
        std::string_view path, folder, name;
    } cases[] = {
        {"/tmp/out/deck.pptx", "/tmp/out", "deck.pptx"},
        {"deck.pptx", ".", "deck.pptx"},
        {"/deck.pptx", "/", "deck.pptx"},
        {"out/", "out", ""},
        {"a/b.d/c", "a/b.d", "c"},
        {"", ".", ""},
    };
    // "out/" and "" both give an empty file name, and only the folder part tells them apart.
    for (const auto& c : cases) {
        EXPECT_EQ(FolderOf(c.path), c.folder) << c.path;
        EXPECT_EQ(FileNameOf(c.path), c.name) << c.path;
    }
}

}  // namespace
}  // namespace platform
