// BatchPlan_test.cpp -- a batch whose outputs collide with its inputs or with each other writes
// nothing
#include "BatchPlan.h"

#include <ftw.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>

#include "platform/Files.h"
#include "platform/testing/ScratchFolder.h"
#include "testing/CliRun.h"

namespace mendora::cli {
namespace {

// Every path under the scratch folder with its contents (a link's text for a
// link), except the files that catch the run's own output.
std::map<std::string, std::string> Snapshot(const std::string& root) {
    // nftw passes no user pointer to its callback, and a lambda with captures would not convert to
    // a function pointer, so the callback reaches the map through this static.
    static std::map<std::string, std::string>* into;
    std::map<std::string, std::string> all;
    into = &all;
    ::nftw(
        root.c_str(),
        [](const char* path, const struct stat* st, int, struct FTW*) {
            // Folders keep an empty string, so a folder that appears or vanishes still changes the
            // snapshot.
            std::string contents;
            if (S_ISREG(st->st_mode)) {
                contents = platform::ReadWholeFile(path).value_or("?");
            } else if (S_ISLNK(st->st_mode)) {
                char text[4096];
                // readlink adds no terminator; the string is built from the returned length, and a
                // failure (-1) counts as empty.
                const ssize_t n = ::readlink(path, text, sizeof text);
                contents = "-> " + std::string(text, size_t(n > 0 ? n : 0));
            }
            (*into)[path] = contents;
            // Any other value would stop the walk early.
            return 0;
        },
        16, FTW_PHYS);
    // Erasing a missing key does nothing, so this also works before the first run has created
    // these files.
    all.erase(root + "/stdout");
    all.erase(root + "/stderr");
    return all;
}

size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    // The search resumes one character after each hit, so overlapping matches count: "aa" is found
    // three times in "aaaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

struct Batch {
    const char* label;
    std::vector<std::string> args;  // relative to the scratch folder
    const char* message;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in Batch's namespace;
// failures then show the label instead of raw bytes.
void PrintTo(const Batch& b, std::ostream* os) {
    *os << b.label;
}

class CollidingBatch : public ::testing::TestWithParam<Batch> {};

// a/x.pptx, b/x.pptx, out/x.pptx and out/y.pptx are packages; out/h.pptx is a
// hard link to a/x.pptx; out/alias.pptx is a link to out/x.pptx; outlink is a
// link to the folder out.
TEST_P(CollidingBatch, IsRefusedBeforeAnythingIsWritten) {
    platform::testing::ScratchFolder dir;
    const std::string package = testing::Presentation(testing::kTypes, testing::kRels).Bytes();
    // dup stays empty, so outputs placed there have no inode yet and can be matched only by
    // resolved path.
    for (const char* folder : {"a", "b", "c", "out", "dup"}) {
        ASSERT_TRUE(platform::MakeFolder(dir / folder));
    }
    for (const char* file : {"a/x.pptx", "b/x.pptx", "out/x.pptx", "out/y.pptx", "c/alias.pptx"}) {
        ASSERT_TRUE(platform::WriteWholeFile(dir / file, package));
    }
    // b/h.pptx and out/h.pptx share the inode of a/x.pptx under different paths, so resolving
    // links cannot reveal the collision; the device and inode comparison has to.
    ASSERT_EQ(::link((dir / "a/x.pptx").c_str(), (dir / "b/h.pptx").c_str()), 0);
    ASSERT_EQ(::link((dir / "a/x.pptx").c_str(), (dir / "out/h.pptx").c_str()), 0);
    // A link's relative target is resolved from the folder that holds the link, so this one leads
    // to out/x.pptx.
    ASSERT_EQ(::symlink("x.pptx", (dir / "out/alias.pptx").c_str()), 0);
    ASSERT_EQ(::symlink("out", (dir / "outlink").c_str()), 0);
    std::vector<std::string> args{"repair"};
    for (const std::string& a : GetParam().args) {
        // Options pass unchanged, while files and folders get the scratch path in front: "-o"
        // stays, "out" becomes a path inside dir.
        args.push_back(a[0] == '-' ? a : dir / a);
    }
    // This must come after the set-up and before the run, so that any difference is the run's
    // doing.
    const auto before = Snapshot(dir.Path());
    const testing::CliRun run = testing::RunCli(args, dir.Path());
    EXPECT_EQ(run.status, 2) << run.err;
    // Jobs that share an output carry the same text, so printing it per job would give a count of
    // 2 or more.
    EXPECT_EQ(Occurrences(run.err, GetParam().message), 1u) << "said once:\n" << run.err;
    EXPECT_EQ(Snapshot(dir.Path()), before) << "something was written";
}

// In the first row a/x.pptx goes to out/x.pptx, the second job's input, which gives "is also the
// input". The second job's output is its own input, which is skipped, so that job reports the
// shared output instead and the expected text still occurs once. With three inputs the list reads
// "a/x.pptx, b/x.pptx and out/x.pptx", each with its folder in front, so "b/x.pptx and " checks
// both the order and the joining word.
INSTANTIATE_TEST_SUITE_P(Table, CollidingBatch,
                         ::testing::Values(Batch{"output is a later job's input",
                                                 {"-o", "out", "a/x.pptx", "out/x.pptx"},
                                                 "is also the input"},
                                           Batch{"output is an earlier job's input",
                                                 {"-o", "out", "out/y.pptx", "b/y.pptx"},
                                                 "is also the input"},
                                           Batch{"output folder named through a link",
                                                 {"-o", "outlink", "a/x.pptx", "out/x.pptx"},
                                                 "is also the input"},
                                           Batch{"output is a hard link to another input",
                                                 {"-o", "out", "a/x.pptx", "b/h.pptx"},
                                                 "is also the input"},
                                           Batch{"two inputs with one name",
                                                 {"-o", "dup", "a/x.pptx", "b/x.pptx"},
                                                 "is the output of both"},
                                           Batch{
                                               "three inputs with one name",
                                               {"-o", "dup", "a/x.pptx", "b/x.pptx", "out/x.pptx"},
                                               "b/x.pptx and "},
                                           Batch{"output is a link to another output",
                                                 {"-o", "out", "c/alias.pptx", "b/x.pptx"},
                                                 "is the output of both"}));

TEST(BatchPlan, DistinctFilesDoNotConflict) {
    platform::testing::ScratchFolder dir;
    ASSERT_TRUE(platform::MakeFolder(dir / "out"));
    ASSERT_TRUE(platform::WriteWholeFile(dir / "a.pptx", "a") &&
                platform::WriteWholeFile(dir / "b.pptx", "b"));
    // The second job writes onto its own input; BatchConflicts skips a job's own index in that
    // comparison, so this is no conflict between jobs.
    const std::vector<RepairJob> jobs{
        {dir / "a.pptx", dir / "out/a.pptx"},
        {dir / "b.pptx", dir / "b.pptx"}};  // its own checks refuse it
    // Two empty strings, one per job: the result keeps the batch's length even when nothing
    // collides.
    EXPECT_EQ(BatchConflicts(jobs), std::vector<std::string>(2));
}

}  // namespace
}  // namespace mendora::cli
