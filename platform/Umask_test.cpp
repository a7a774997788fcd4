// Umask_test.cpp -- the umask is read, never set, so files other threads create keep their modes
#include "Umask.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "Files.h"
#include "testing/ScratchFolder.h"

namespace platform {
namespace {

// Sets the umask for its lifetime.
class MaskSet {
public:
    explicit MaskSet(mode_t mask) : saved_(::umask(mask)) {}
    ~MaskSet() { ::umask(saved_); }
    MaskSet(const MaskSet&) = delete;
    MaskSet& operator=(const MaskSet&) = delete;

private:
    mode_t saved_;
};

TEST(Umask, ReadsTheMaskInForce) {
    for (const mode_t mask : {022, 077, 027, 0, 0777}) {
        SCOPED_TRACE(mask);
        const MaskSet set(mask);
        EXPECT_EQ(CurrentUmask(), mask);
        EXPECT_EQ(NewFileMode(), 0666 & ~mask);
        EXPECT_EQ(NewFileMode(0777), 0777 & ~mask);
    }
}

// One thread reads the mask over and over while another creates files asking
// for 0666: every file gets 0600 under the mask 077. Setting the mask to 0 to
// read it (and back) gives some of them 0666 for a moment.
TEST(Umask, ReadingItLeavesFilesOfOtherThreadsAlone) {
    testing::ScratchFolder dir;
    const MaskSet set(077);
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        while (!stop.load()) {
            CurrentUmask();
        }
    });
    int wrongModes = 0;
    for (int i = 0; i < 4000; ++i) {
        const std::string path = dir / std::to_string(i);
        const UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666));
        struct stat st {};
        if (!fd.IsOpen() || ::fstat(fd.Get(), &st) != 0 || (st.st_mode & 0777) != 0600) {
            ++wrongModes;
        }
        ::unlink(path.c_str());
    }
    stop.store(true);
    reader.join();
    EXPECT_EQ(wrongModes, 0);
}

}  // namespace
}  // namespace platform
