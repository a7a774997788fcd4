// CarriedEntry.cpp -- mark a proven file, and tell whether it is still as the salvage left it
#include "CarriedEntry.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace plexarc {
namespace {

// 1980-01-01 00:00:00 UTC, the earliest time a ZIP entry can carry: a
// modification time the clock of a machine running a repair never shows.
constexpr time_t kMarkSeconds = 315532800;
constexpr uint64_t kNanosecondsPerSecond = 1000000000;

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

std::optional<CarriedEntry> MarkCarried(int fd, uint64_t serial, const RawDeflate& raw,
                                        uint64_t size, uint32_t crc) {
    if (serial >= kNanosecondsPerSecond) {
        return std::nullopt;
    }
    const timespec mark{kMarkSeconds, long(serial)};
    const timespec times[2] = {{0, UTIME_OMIT}, mark};
    struct stat st {};
    if (::futimens(fd, times) != 0 || ::fstat(fd, &st) != 0 || uint64_t(st.st_size) != size ||
        !SameTime(st.st_mtim, mark)) {
        return std::nullopt;
    }
    return CarriedEntry{raw, size, crc, uint64_t(st.st_dev), uint64_t(st.st_ino), mark};
}

bool StillAsSalvaged(const struct stat& st, const CarriedEntry& carried) {
    return S_ISREG(st.st_mode) && uint64_t(st.st_dev) == carried.device &&
           uint64_t(st.st_ino) == carried.inode && uint64_t(st.st_size) == carried.size &&
           SameTime(st.st_mtim, carried.mark);
}

bool HasMark(const struct stat& st) {
    return st.st_mtim.tv_sec == kMarkSeconds;
}

void CarrySource::Note(const std::string& sourcePath, int fd) {
    path = ::fstat(fd, &state) == 0 ? sourcePath : std::string();
}

platform::UniqueFd CarrySource::Reopen() const {
    if (path.empty()) {
        return {};
    }
    platform::UniqueFd fd = platform::OpenRegularFile(path);
    struct stat now {};
    if (!fd.IsOpen() || ::fstat(fd.Get(), &now) != 0 || now.st_dev != state.st_dev ||
        now.st_ino != state.st_ino || now.st_size != state.st_size ||
        !SameTime(now.st_mtim, state.st_mtim) || !SameTime(now.st_ctim, state.st_ctim)) {
        return {};
    }
    return fd;
}

}  // namespace plexarc
