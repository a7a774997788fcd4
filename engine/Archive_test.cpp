// Archive_test.cpp -- the page archive and the load rule, against the linked test archive
#include "engine/Archive.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/Window.h"

namespace engine {
namespace {

// Opens the linked archive afresh for each test, so no test sees items another one fetched.
class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        ArchiveBytes bytes = LinkedPageArchive();
        archive = OpenArchive(bytes.data, bytes.length);
        // A fatal failure here skips the test body, but TearDown still runs and then closes a null
        // handle.
        ASSERT_NE(archive, nullptr);
    }
    void TearDown() override { CloseArchive(archive); }

    // Copies the bytes into a string, so the result does not depend on the archive staying open.
    // The marker "<missing>" lets a failed lookup be compared like any text.
    std::string ItemText(std::string_view path) {
        ArchiveBytes item;
        if (!GetArchiveItem(archive, path, &item)) {
            return "<missing>";
        }
        return std::string(static_cast<const char*>(item.data), item.length);
    }

    ArchiveHandle archive = nullptr;
};

TEST_F(ArchiveTest, LookupIgnoresLetterCaseAndOneLeadingSlash) {
    std::string css = ItemText("probe/probe.css");
    // Has to come first: if nothing were found, the comparisons below would match "<missing>" with
    // itself and pass.
    ASSERT_NE(css, "<missing>");
    EXPECT_TRUE(css.starts_with("/* probe.css"));
    for (const char* path : {"probe/Probe.CSS", "PROBE/PROBE.css", "/probe/probe.css"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(ItemText(path), css);
    }
}

TEST_F(ArchiveTest, MissingItemsFoldersAndOtherNamesAreNotFound) {
    // Folders miss because only files are indexed. Doubled and trailing slashes miss because the
    // lookup adds a leading slash but never collapses or strips any.
    for (const char* path : {"probe/none.css", "probe", "probe/", "", "probe/probe.cs",
                             "probe/probe.css/", "//probe/probe.css", "probe//probe.css"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(ItemText(path), "<missing>");
    }
}

TEST(ArchiveOpen, ABlockThatIsNoArchiveGivesNoHandle) {
    // Not null and not empty, so it gets past the argument check and is turned down by GResource
    // itself.
    const char junk[] = "not a resource bundle, just some text of some length....";
    EXPECT_EQ(OpenArchive(junk, sizeof junk), nullptr);
    EXPECT_EQ(OpenArchive(nullptr, 0), nullptr);
    ArchiveBytes item;
    EXPECT_FALSE(GetArchiveItem(nullptr, "probe/probe.css", &item));
    CloseArchive(nullptr);  // must be harmless
}

TEST_F(ArchiveTest, LoadRuleServesOnlyThisAppAddresses) {
    struct Case {
        const char* address;
        bool served;
    } cases[] = {
        {"this://app/probe/index.html", true},    {"this://app/PROBE/Index.Html", true},
        {"this://app///probe/index.html", true},  // prefix, then one "//" dropped
        {"this://app/missing.html", false},       {"this://app/", false},
        {"this://App/probe/index.html", false},  // the prefix itself is exact
        {"this://other/probe/index.html", false}, {"file:///probe/index.html", false},
        {"https://app/probe/index.html", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        ArchiveBytes item;
        EXPECT_EQ(LoadFromArchive(archive, c.address, &item), c.served);
        // Only a served address promises content, so the length is not looked at for the others.
        if (c.served) {
            EXPECT_GT(item.length, 0u);
        }
    }
    ArchiveBytes item;
    // The same address is served in the table above, so the null archive alone accounts for the
    // refusal.
    EXPECT_FALSE(LoadFromArchive(nullptr, "this://app/probe/index.html", &item));
}

}  // namespace
}  // namespace engine
