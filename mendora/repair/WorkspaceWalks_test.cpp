// WorkspaceWalks_test.cpp -- listing and emptying the workspace, links included
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CPowerpoint.h"
#include "DeleteFolderContents.h"
#include "FolderWalk.h"
#include "testing/Workspace.h"

namespace mendora {
namespace {

using testing::Utf8;
using testing::Workspace;
using V = std::vector<std::string>;

TEST(ScanFolder, DepthFirstSortedByNameFoldersWalkedNotListed) {
    Workspace ws;
    ws.AddAll({"ppt/slides/slide1.xml", "_rels/.rels", "[Content_Types].xml",
               "ppt/presentation.xml", "Thumbs.db", "ppt/media/"});
    CPowerpoint file;
    ws.Attach(file);
    EXPECT_EQ(Utf8(file.partList), (V{"Thumbs.db", "[Content_Types].xml", "_rels/.rels",
                                      "ppt/presentation.xml", "ppt/slides/slide1.xml"}));
}

TEST(ScanFolder, EmptyAndSingleFile) {
    Workspace ws;
    CPowerpoint file;
    ws.Attach(file);
    EXPECT_TRUE(file.partList.empty());
    ws.Add("[Content_Types].xml");
    ws.Attach(file);
    EXPECT_EQ(Utf8(file.partList), V{"[Content_Types].xml"});
}

TEST(ScanFolder, LinksAreListedNotFollowed) {
    Workspace ws;
    Workspace elsewhere;
    elsewhere.AddAll({"secret/a.xml", "secret/b.xml"});
    ws.Add("ppt/x.xml");
    ASSERT_EQ(::symlink((elsewhere / "secret").c_str(), (ws / "ppt/link").c_str()), 0);
    CPowerpoint file;
    ws.Attach(file);
    EXPECT_EQ(Utf8(file.partList), (V{"ppt/link", "ppt/x.xml"}));
}

// A folder moved out of the tree while the walk is inside it: climbing back
// must not carry the walk into the folder it was moved to.
TEST(WalkFolder, StopsWhenAFolderIsMovedOutDuringTheWalk) {
    Workspace ws, elsewhere;
    ws.Add("a/b/c/x.xml");
    elsewhere.Add("victim.xml");
    std::vector<std::string> visited;
    const bool finished = WalkFolder(
        ws.Root(),
        {.enter =
             [&](const FolderEntry& entry) {
                 visited.push_back(entry.path);
                 if (entry.path == "a/b/c/x.xml") {
                     ::rename((ws / "a").c_str(), (elsewhere / "a").c_str());
                 }
                 return entry.isFolder;
             },
         .leave = [&](const FolderEntry& entry) { visited.push_back("<" + entry.path); }});
    EXPECT_FALSE(finished);
    EXPECT_EQ(visited, (V{"a", "a/b", "a/b/c", "a/b/c/x.xml", "<a/b/c", "<a/b"}))
        << "nothing of the folder it was moved into is visited";
}

TEST(DeleteFolderContents, EmptiesNestedFoldersAndKeepsTheFolder) {
    Workspace ws;
    ws.AddAll({"a/b/c/d/e.xml", "a/b/f.xml", "g.xml", "empty/"});
    DeleteFolderContents(platform::Utf8ToUtf16(ws.Root()));
    EXPECT_TRUE(platform::IsFolder(ws.Root()));
    CPowerpoint file;
    ws.Attach(file);
    EXPECT_TRUE(file.partList.empty());
}

TEST(DeleteFolderContents, RemovesLinksNotWhatTheyPointTo) {
    Workspace ws;
    Workspace elsewhere;
    elsewhere.Add("keep/me.xml");
    ws.Add("sub/x.xml");
    ASSERT_EQ(::symlink((elsewhere / "keep").c_str(), (ws / "folder-link").c_str()), 0);
    ASSERT_EQ(::symlink((elsewhere / "keep/me.xml").c_str(), (ws / "sub/file-link").c_str()), 0);
    DeleteFolderContents(platform::Utf8ToUtf16(ws.Root()));
    EXPECT_EQ(elsewhere.Read("keep/me.xml"), "<x/>");
    CPowerpoint file;
    ws.Attach(file);
    EXPECT_TRUE(file.partList.empty());
}

TEST(DeleteFolderContents, WorkspaceThatIsALinkIsLeftAlone) {
    Workspace ws;
    Workspace elsewhere;
    elsewhere.Add("keep.xml");
    const std::string link = ws / "link-to-elsewhere";
    ASSERT_EQ(::symlink(elsewhere.Root().c_str(), link.c_str()), 0);
    DeleteFolderContents(platform::Utf8ToUtf16(link + "/"));
    EXPECT_EQ(elsewhere.Read("keep.xml"), "<x/>");
}

// A folder that is not there stays not there: nothing is made in its place,
// and nothing beside it is touched, even where a file stands on its path.
TEST(DeleteFolderContents, MissingFolderIsLeftAlone) {
    Workspace ws;
    ws.AddAll({"keep/a.xml", "b.xml"});
    for (const char* missing : {"missing/", "keep/missing/", "b.xml/missing/"}) {
        SCOPED_TRACE(missing);
        DeleteFolderContents(platform::Utf8ToUtf16(ws / missing));
        EXPECT_FALSE(platform::IsFolder(ws / missing));
        EXPECT_EQ(ws.Read("keep/a.xml"), "<x/>");
        EXPECT_EQ(ws.Read("b.xml"), "<x/>");
    }
    CPowerpoint file;
    ws.Attach(file);
    EXPECT_EQ(Utf8(file.partList), (V{"b.xml", "keep/a.xml"})) << "nothing made, nothing gone";
}

// A file that cannot be deleted stays, with its folder; the rest goes. As root
// nothing is protected by permissions, so the file is made immutable instead
// where the file system allows it.
TEST(DeleteFolderContents, WhatCannotBeDeletedStaysAndTheRestGoes) {
    Workspace ws;
    ws.AddAll({"locked/stuck.xml", "locked/also.xml", "free/a.xml", "b.xml"});
    const std::string stuck = ws / "locked/stuck.xml";
    bool protectedIt = false;
    if (::geteuid() != 0) {
        protectedIt = ::chmod((ws / "locked").c_str(), 0500) == 0;
    } else {
        const int fd = ::open(stuck.c_str(), O_RDONLY);
        int flags = 0;
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            protectedIt = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (fd >= 0)
            ::close(fd);
    }
    if (!protectedIt) {
        GTEST_SKIP() << "cannot make a file undeletable here";
    }
    DeleteFolderContents(platform::Utf8ToUtf16(ws.Root()));
    const bool stayed = platform::IsRegularFile(stuck);
    // Undo the protection so the scratch folder can be removed.
    if (::geteuid() != 0) {
        ::chmod((ws / "locked").c_str(), 0700);
    } else {
        const int fd = ::open(stuck.c_str(), O_RDONLY);
        int flags = 0;
        ::ioctl(fd, FS_IOC_GETFLAGS, &flags);
        flags &= ~FS_IMMUTABLE_FL;
        ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        ::close(fd);
    }
    EXPECT_TRUE(stayed);
    EXPECT_FALSE(platform::IsRegularFile(ws / "b.xml"));
    EXPECT_FALSE(platform::IsFolder(ws / "free"));
}

}  // namespace
}  // namespace mendora
