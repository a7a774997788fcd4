// RemoveTree_test.cpp -- trees removed through descriptors: links, depth, what must stay
#include "RemoveTree.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "Files.h"
#include "FolderList.h"
#include "testing/ScratchFolder.h"

namespace platform {
namespace {

// Makes the files (and their folders) named relative to `root`; a name
// ending in "/" is an empty folder.
void MakeTree(const std::string& root, const std::vector<std::string>& names) {
    ASSERT_TRUE(MakeFolder(root));
    for (const std::string& name : names) {
        for (size_t slash = name.find('/'); slash != std::string::npos;
             slash = name.find('/', slash + 1)) {
            ASSERT_TRUE(MakeFolder(root + "/" + name.substr(0, slash))) << name;
        }
        if (name.back() != '/') {
            ASSERT_TRUE(WriteWholeFile(root + "/" + name, "x")) << name;
        }
    }
}

// Makes `depth` folders "d", each inside the one before, with a file at the bottom.
void MakeNested(const std::string& root, int depth) {
    UniqueFd fd = OpenFolder(root);
    for (int i = 0; i < depth && fd.IsOpen(); ++i) {
        ::mkdirat(fd.Get(), "d", 0700);
        fd = UniqueFd(::openat(fd.Get(), "d", O_RDONLY | O_DIRECTORY));
    }
    ASSERT_TRUE(fd.IsOpen());
    ASSERT_TRUE(UniqueFd(::openat(fd.Get(), "bottom", O_WRONLY | O_CREAT, 0600)).IsOpen());
}

// Runs `body` in a child process (to change its limits), true when it returned true.
bool InChild(const std::function<bool()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

struct Emptier {
    const char* label;
    bool (*empty)(int folderFd);
};
void PrintTo(const Emptier& e, std::ostream* os) {
    *os << e.label;
}

class EmptyFolderTest : public ::testing::TestWithParam<Emptier> {
protected:
    bool Empty(const std::string& path) {
        const UniqueFd fd = OpenFolder(path);
        return fd.IsOpen() && GetParam().empty(fd.Get());
    }
    testing::ScratchFolder dir_;
};

TEST_P(EmptyFolderTest, EmptiesEveryLevelAndKeepsTheFolder) {
    MakeTree(dir_ / "w", {"[Content_Types].xml", "ppt/slides/slide1.xml", "ppt/slides/_rels/x",
                          "ppt/media/", "a/b/c/d/e.xml", "a/f.xml", "a/b/g/", "z"});
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(WriteWholeFile(dir_ / "w/ppt/slides/s" + std::to_string(i), ""));
        ASSERT_TRUE(MakeFolder(dir_ / "w/a/b/g/" + std::to_string(i)));
    }
    EXPECT_TRUE(Empty(dir_ / "w"));
    EXPECT_EQ(ListFolder(dir_ / "w"), std::vector<std::string>{});
}

TEST_P(EmptyFolderTest, RemovesLinksNeverWhatTheyLeadTo) {
    MakeTree(dir_ / "elsewhere", {"keep/me.xml"});
    MakeTree(dir_ / "w", {"sub/x.xml"});
    ASSERT_EQ(::symlink((dir_ / "elsewhere/keep").c_str(), (dir_ / "w/folder-link").c_str()), 0);
    ASSERT_EQ(
        ::symlink((dir_ / "elsewhere/keep/me.xml").c_str(), (dir_ / "w/sub/file-link").c_str()), 0);
    EXPECT_TRUE(Empty(dir_ / "w"));
    EXPECT_EQ(ListFolder(dir_ / "w"), std::vector<std::string>{});
    EXPECT_EQ(ReadWholeFile(dir_ / "elsewhere/keep/me.xml"), "x");
}

// One descriptor at a time: 1,500 nested folders go with 64 descriptors.
TEST_P(EmptyFolderTest, NestedDeeperThanTheDescriptorLimit) {
    ASSERT_TRUE(MakeFolder(dir_ / "w"));
    MakeNested(dir_ / "w", 1500);
    EXPECT_TRUE(InChild([&] {
        const rlimit limit{64, 64};
        return ::setrlimit(RLIMIT_NOFILE, &limit) == 0 && Empty(dir_ / "w");
    }));
    EXPECT_EQ(ListFolder(dir_ / "w"), std::vector<std::string>{});
}

// A file that cannot be removed stays with its folders; everything else goes,
// also what comes after it. As root nothing is protected by permissions, so
// the file is made immutable instead where the file system allows it.
TEST_P(EmptyFolderTest, WhatCannotGoStaysAndTheRestGoes) {
    MakeTree(dir_ / "w", {"a/locked/stuck.xml", "a/locked/also.xml", "a/free/x.xml", "b/c.xml",
                          "d.xml", "e/f/g.xml"});
    const std::string stuck = dir_ / "w/a/locked/stuck.xml";
    const auto protect = [&](bool on) {
        if (::geteuid() != 0) {
            return ::chmod((dir_ / "w/a/locked").c_str(), on ? 0500 : 0700) == 0;
        }
        const UniqueFd fd(::open(stuck.c_str(), O_RDONLY));
        int flags = 0;
        if (!fd.IsOpen() || ::ioctl(fd.Get(), FS_IOC_GETFLAGS, &flags) != 0) {
            return false;
        }
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        return ::ioctl(fd.Get(), FS_IOC_SETFLAGS, &flags) == 0;
    };
    if (!protect(true)) {
        GTEST_SKIP() << "cannot make a file undeletable here";
    }
    const bool emptied = Empty(dir_ / "w");
    const bool stayed = IsRegularFile(stuck);
    protect(false);
    EXPECT_FALSE(emptied);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(ListFolder(dir_ / "w"), std::vector<std::string>{"a"});
    EXPECT_EQ(ListFolder(dir_ / "w/a"), std::vector<std::string>{"locked"});
}

INSTANTIATE_TEST_SUITE_P(Both, EmptyFolderTest,
                         ::testing::Values(Emptier{"EmptyFolder", EmptyFolder},
                                           Emptier{"SignalSafe", EmptyFolderSignalSafe}));

TEST(RemoveTree, RemovesTheFolderALinkOrAFileAtThePath) {
    testing::ScratchFolder dir;
    MakeTree(dir.Path(), {"tree/a/b.xml", "tree/c/", "target/keep.xml", "file"});
    ASSERT_EQ(::symlink((dir / "target").c_str(), (dir / "link").c_str()), 0);
    for (const char* name : {"tree/", "link", "file", "missing"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(RemoveTree(dir / name));
    }
    EXPECT_EQ(ListFolder(dir.Path()), std::vector<std::string>{"target"});
    EXPECT_EQ(ReadWholeFile(dir / "target/keep.xml"), "x");
}

}  // namespace
}  // namespace platform
