// CSalvageJob_test.cpp -- the result of decompress, and what each call leaves behind
#include "CSalvageJob.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include "testing/SalvageFixture.h"
#include "testing/ZipBytes.h"

namespace plexarc {
namespace {

using testing::ZipBytes;
using V = std::vector<std::string>;

// The tests go through the fixture's salvage calls and then look at what outlives the job: the
// process-wide list, errno, the files in dest_ and the open descriptors.
class Job : public testing::SalvageFixture {};

TEST_F(Job, MissingSourceIsFalseAndLeavesNothing) {
    // Fills the list first, so that the check below shows the failed call emptied it. The job's
    // constructor clears the list before it opens the source.
    ASSERT_TRUE(Salvage(ZipBytes().File("old.xml", "1").Bytes()));
    EXPECT_FALSE(SalvageFile(scratch_ / "does-not-exist.pptx", dest_));
    EXPECT_EQ(errno, ENOENT) << "errno says why";
    EXPECT_TRUE(Listed().empty()) << "the list of an earlier call is gone";
    // Opening a folder for reading can succeed and set no errno; the job then picks EISDIR itself.
    EXPECT_FALSE(SalvageFile(scratch_.Path(), dest_)) << "a folder does not open as a file";
    EXPECT_EQ(errno, EISDIR);
}

TEST_F(Job, NoHeadersIsTrueWithNothing) {
    for (const std::string& bytes :
         {std::string(), std::string("PK\3\4", 4), std::string("just text")}) {
        EXPECT_TRUE(Salvage(bytes));
        EXPECT_TRUE(Listed().empty());
    }
    // rmdir succeeds only on an empty folder. With no entries the worker never starts, so neither
    // a record nor the package-level parts are written.
    EXPECT_EQ(::rmdir(dest_.c_str()), 0) << "nothing was written into the folder";
}

TEST_F(Job, SecondCallReplacesTheList) {
    ASSERT_TRUE(Salvage(ZipBytes().File("first.xml", "1").Bytes()));
    ASSERT_TRUE(Salvage(ZipBytes().File("second.xml", "2").Bytes()));
    // The two package-level parts follow the salvaged entries, because the worker adds them last.
    EXPECT_EQ(Listed(), (V{"second.xml", "_rels/.rels", "[Content_Types].xml"}));
}

TEST_F(Job, SourceIsClosedWhenTheCallReturns) {
    ASSERT_TRUE(Salvage(ZipBytes().File("a.xml", "1").Bytes()));
    const std::string fdDir = "/proc/self/fd";
    char link[4096];
    // Starts after the three standard streams. Numbers that are not open make readlink fail and
    // are passed over.
    for (int fd = 3; fd < 1024; ++fd) {
        const ssize_t n =
            ::readlink((fdDir + "/" + std::to_string(fd)).c_str(), link, sizeof link - 1);
        if (n > 0) {
            EXPECT_NE(std::string(link, size_t(n)), source_)
                << "descriptor " << fd << " still open";
        }
    }
    EXPECT_EQ(::unlink(source_.c_str()), 0);
}

// Sources of 2 GiB and more are measured and read with 64-bit positions: a
// package placed behind a sparse 4 GiB hole is found.
TEST_F(Job, SourceBeyondFourGibIsScanned) {
    const std::string package = ZipBytes().File("far/away.xml", "<far/>").Stored().Bytes();
    // 4 << 30 is 4294967296, one more than 32 bits hold. The package starts 100 bytes further on,
    // so a position cut to 32 bits would come out as 100, inside the hole.
    const off_t hole = off_t(4) << 30;
    {
        // The inner scope closes the descriptor before the salvage opens the file.
        platform::UniqueFd fd(::open(source_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600));
        ASSERT_TRUE(fd.IsOpen());
        ASSERT_EQ(::pwrite(fd.Get(), package.data(), package.size(), hole + 100),
                  ssize_t(package.size()));
    }
    ASSERT_TRUE(SalvageFile(source_, dest_));
    EXPECT_EQ(Listed(), (V{"far/away.xml", "_rels/.rels", "[Content_Types].xml"}));
    EXPECT_EQ(Extracted("far/away.xml"), "<far/>");
}

}  // namespace
}  // namespace plexarc
