// Folders_test.cpp -- the output folder's form and the existence tests
#include "Folders.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "DefaultProgram.h"
#include "platform/UserFolders.h"

namespace engine {
namespace {

TEST(Folders, OutputFolderUsesAnAbsoluteDataHomeElseHome) {
    using platform::OutputFolderFor;
    const std::string name = "Corvalen Powerpoint Repair Refixa";
    EXPECT_EQ(OutputFolderFor("/data", "/home/u", name), "/data/" + name + "/");
    // A slash already at the end of the data home must not be doubled.
    EXPECT_EQ(OutputFolderFor("/data/", "/home/u", name), "/data/" + name + "/");
    EXPECT_EQ(OutputFolderFor(nullptr, "/home/u", name), "/home/u/.local/share/" + name + "/");
    EXPECT_EQ(OutputFolderFor("", "/home/u", name), "/home/u/.local/share/" + name + "/");
    // A relative data home is ignored just like an unset or empty one.
    EXPECT_EQ(OutputFolderFor("rel", "/home/u", name), "/home/u/.local/share/" + name + "/");
    // Names that are empty, contain a slash or consist of dots would lead out of the data folder
    // or name no folder in it; each must give an empty result.
    for (const char* escaping : {"../../Documents", "..", ".", "", "a/b"}) {
        EXPECT_EQ(OutputFolderFor("/data", "/home/u", escaping), "") << escaping;
    }
}

TEST(Folders, ProgramDataIsTheShareFolderBesideTheProgramsFolder) {
    EXPECT_EQ(ProgramDataFolderFor("/usr/bin"), "/usr/share/mendora/");
    EXPECT_EQ(ProgramDataFolderFor("/opt/m/bin"), "/opt/m/share/mendora/");
    EXPECT_EQ(ProgramDataFolderFor("/work/build/mendora/shell"),
              "/work/build/mendora/share/mendora/");
    // Without a slash there is no parent to cut to, so the result starts from the current folder.
    EXPECT_EQ(ProgramDataFolderFor("bin"), "./share/mendora/");
}

TEST(Folders, ExistenceTestsTellFilesFromFolders) {
    char folder[] = "/tmp/engine-folders-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string file = std::string(folder) + "/a.pptx";
    std::string link = std::string(folder) + "/link";
    std::ofstream(file) << "x";
    ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
    EXPECT_TRUE(IsRegularFile(file));
    // The link is followed, so it counts as the file it points to.
    EXPECT_TRUE(IsRegularFile(link));
    EXPECT_FALSE(IsRegularFile(folder));
    EXPECT_FALSE(IsRegularFile(std::string(folder) + "/none"));
    EXPECT_FALSE(IsRegularFile(""));
    EXPECT_TRUE(IsFolder(folder));
    EXPECT_FALSE(IsFolder(file));
    EXPECT_FALSE(IsFolder(""));
    // The link and the file go first, because rmdir removes only an empty folder.
    unlink(link.c_str());
    unlink(file.c_str());
    rmdir(folder);
}

TEST(DefaultProgram, TargetsBecomeAddresses) {
    // The space must come out percent-encoded, which is why paths go through GLib and are not
    // simply prefixed.
    EXPECT_EQ(AddressForTarget("/a b/c.pptx"), "file:///a%20b/c.pptx");
    EXPECT_EQ(AddressForTarget("https://example.org/x"), "https://example.org/x");
    // Neither a leading slash nor a scheme, so it is no target at all.
    EXPECT_EQ(AddressForTarget("relative/path"), "");
    EXPECT_EQ(AddressForTarget(""), "");
}

// The pages may have the web, mail, the installed help page and a file the user
// just saved opened; nothing else a page names reaches the default handler.
TEST(DefaultProgram, OpensOnlyWhatThePagesNeed) {
    const std::vector<std::string> help = {"/usr/share/mendora/", "/opt/m/share/mendora/"};
    // Stands in for WasChosenInSaveDialog and accepts exactly one path.
    const auto saved = [](const std::string& path) { return path == "/home/u/saved.pptx"; };
    for (const char* address :
         {"https://example.com/a", "HTTP://example.com/", "mailto:someone@example.com",
          "file:///usr/share/mendora/help/index.html",
          "file:///opt/m/share/mendora/help/index.html#powerpoint", "file:///home/u/saved.pptx"}) {
        EXPECT_TRUE(IsOpenableAddress(address, help, saved)) << address;
    }
    // Includes near misses: the saved file with a fragment or a query, another page in the help
    // folder, and a path that starts in the help folder but climbs out through "..".
    for (const char* address :
         {"file:///etc/passwd", "file:///home/u/other.pptx", "file:///home/u/saved.pptx#x",
          "file:///usr/share/mendora/help/../../../../etc/passwd",
          "file:///usr/share/mendora/help/other.html", "ftp://example.com/", "smb://host/share",
          "javascript:alert(1)", "x-scheme-handler:foo", "", "file:///home/u/saved.pptx?x"}) {
        EXPECT_FALSE(IsOpenableAddress(address, help, saved)) << address;
    }
}

}  // namespace
}  // namespace engine
