// OutputTarget_test.cpp -- outputs that are not regular files are never replaced; links are written
// through
#include "OutputTarget.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/Files.h"
#include "platform/testing/ScratchFolder.h"
#include "plexarc/testing/ReadZip.h"
#include "testing/CliRun.h"

namespace mendora::cli {
namespace {

using testing::FolderNames;
using testing::RunCli;

// Runs mendora-cli against outputs that are FIFOs, sockets, devices, folders or links, and checks
// that it refuses them and leaves them as they were, while a link to a regular file is written
// through. The helpers make such nodes and describe what stands at a path without following it.
// The refusal test compares that description and the folder's listing before and after each run,
// so both a replaced node and a leftover temporary file show up.
std::string LinkText(const std::string& path) {
    char text[4096];
    const ssize_t n = ::readlink(path.c_str(), text, sizeof text);
    // readlink does not end the text with a zero byte, so the length comes from its result. A path
    // that is no link gives -1 and so an empty string.
    return n < 0 ? "" : std::string(text, size_t(n));
}

// The type of what stands at a path (not followed), and a link's text.
std::string Shape(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        return "missing";
    }
    // Only the type bits are kept: a FIFO reads "4096" and a link to it "40960 -> fifo.pptx". Had
    // a repaired copy replaced the FIFO, the text would become "32768", the type of a regular
    // file.
    const mode_t type = st.st_mode & S_IFMT;
    return std::to_string(type) + (S_ISLNK(st.st_mode) ? " -> " + LinkText(path) : "");
}

bool MakeSocket(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path that fills sun_path is refused so that at least one zero byte of the cleared
    // structure remains after it; copy() adds none.
    if (fd < 0 || path.size() >= sizeof address.sun_path) {
        return false;
    }
    path.copy(address.sun_path, path.size());
    // bind creates the node in the file system, and it stays there after the descriptor is closed.
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

struct Refused {
    const char* name;
    const char* message;
};

TEST(OutputTarget, WhatIsNotARegularFileIsNeverReplaced) {
    platform::testing::ScratchFolder dir;
    const std::string input = dir / "in.pptx";
    ASSERT_TRUE(platform::WriteWholeFile(
        input, testing::Presentation(testing::kTypes, testing::kRels).Bytes()));
    const std::string out = dir / "out";
    ASSERT_TRUE(platform::MakeFolder(out) && platform::MakeFolder(out + "/folder"));
    ASSERT_EQ(::mkfifo((out + "/fifo.pptx").c_str(), 0600), 0);
    ASSERT_TRUE(MakeSocket(out + "/socket.pptx"));
    const bool haveDevice =
        ::mknod((out + "/null.pptx").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    // Relative targets are resolved from the folder of the link, so "fifo.pptx" means the FIFO
    // made above in the same folder.
    const std::pair<const char*, const char*> links[] = {
        {"to-fifo.pptx", "fifo.pptx"},    {"to-null.pptx", "/dev/null"},
        {"stdout.pptx", "/dev/stdout"},   {"fd1.pptx", "/proc/self/fd/1"},
        {"nowhere.pptx", "missing.pptx"}, {"to-folder.pptx", "folder"},
    };
    for (const auto& [name, target] : links) {
        ASSERT_EQ(::symlink(target, (out + "/" + name).c_str()), 0);
    }
    // stdout.pptx leads to /dev/stdout and on Linux from there into /proc. ResolveOutput looks for
    // /proc before it looks at the file type, so the message speaks of a descriptor even when
    // standard output is a regular file.
    const Refused cases[] = {
        {"fifo.pptx", "a device, a FIFO or a socket"},
        {"socket.pptx", "a device, a FIFO or a socket"},
        {"null.pptx", "a device, a FIFO or a socket"},
        {"to-fifo.pptx", "symbolic link to a device, a FIFO or a socket"},
        {"to-null.pptx", "symbolic link to a device, a FIFO or a socket"},
        {"stdout.pptx", "open descriptor"},
        {"fd1.pptx", "open descriptor"},
        {"nowhere.pptx", "leads nowhere"},
        {"to-folder.pptx", "symbolic link to a folder"},
        {"folder", "is a folder"},
    };
    // Taken once the nodes and links are in place, so the same list holds for each case.
    const std::vector<std::string> before = FolderNames(out);
    for (const Refused& c : cases) {
        if (std::string(c.name) == "null.pptx" && !haveDevice) {
            continue;  // making a device node needs privileges
        }
        SCOPED_TRACE(c.name);
        const std::string output = out + "/" + c.name;
        const std::string shape = Shape(output);
        const testing::CliRun run = RunCli({"repair", input, output}, dir.Path());
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(Shape(output), shape) << "replaced";
        EXPECT_EQ(FolderNames(out), before) << "litter beside the output";
    }
    // Checks the device itself, which to-null.pptx leads to: a privileged run that wrote through
    // that link by replacing its target would have changed its type.
    EXPECT_EQ(Shape("/dev/null").rfind(std::to_string(S_IFCHR), 0), 0u);
}

// The link stays a link and the file it leads to gets the repaired copy,
// staged beside that file (another folder), never beside the link.
TEST(OutputTarget, LinkToARegularFileIsWrittenThrough) {
    platform::testing::ScratchFolder dir;
    const std::string input = dir / "in.pptx";
    ASSERT_TRUE(platform::WriteWholeFile(
        input, testing::Presentation(testing::kTypes, testing::kRels).Bytes()));
    ASSERT_TRUE(platform::MakeFolder(dir / "links") && platform::MakeFolder(dir / "data"));
    ASSERT_TRUE(platform::WriteWholeFile(dir / "data/real.pptx", "previous copy"));
    // The target is relative to "links", not to the working directory. ResolveOutput turns it into
    // the real path in "data", and that is the file to be replaced.
    ASSERT_EQ(::symlink("../data/real.pptx", (dir / "links/copy.pptx").c_str()), 0);
    const testing::CliRun run = RunCli({"repair", input, dir / "links/copy.pptx"}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    // A copy renamed onto the link would leave a regular file here, and LinkText would return an
    // empty string.
    EXPECT_EQ(LinkText(dir / "links/copy.pptx"), "../data/real.pptx");
    std::map<std::string, std::string> parts;
    for (const auto& e : plexarc::testing::ReadZip(dir / "data/real.pptx")) {
        parts[e.name] = e.data;
    }
    EXPECT_EQ(parts["ppt/presentation.xml"], "<p:presentation/>");
    EXPECT_EQ(FolderNames(dir / "links"), std::vector<std::string>{"copy.pptx"});
    EXPECT_EQ(FolderNames(dir / "data"), std::vector<std::string>{"real.pptx"});
}

}  // namespace
}  // namespace mendora::cli
