// Interrupts.cpp -- remove the staging folder of the copy being written on an interrupt
#include "Interrupts.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace mendora::cli {
namespace {

// The handler may run on any thread, so the descriptor is claimed with an
// atomic exchange: whoever takes it (the handler or StopWatching) owns the
// folder. The path is written only while nothing is watched.
std::atomic<int> watchedFd{-1};
char watchedPath[4096];
static_assert(std::atomic<int>::is_always_lock_free);

void OnInterrupt(int signal) {
    const int fd = watchedFd.exchange(-1);
    if (fd >= 0) {
        RemoveFlatFolder(fd, watchedPath);
    }
    // SA_RESETHAND restored the default action; the signal is blocked until
    // this handler returns, and then ends the process as it would have.
    ::raise(signal);
}

bool IsDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

}  // namespace

void InstallInterruptHandlers() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaddset(&action.sa_mask, signal);
    }
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        ::sigaction(signal, &action, nullptr);
    }
    ::signal(SIGXFSZ, SIG_IGN);
}

bool WatchStagingFolder(int folderFd, const std::string& path) {
    StopWatchingStagingFolder();
    if (path.size() >= sizeof watchedPath) {
        return false;
    }
    std::memcpy(watchedPath, path.c_str(), path.size() + 1);
    watchedFd.store(folderFd);
    return true;
}

bool StopWatchingStagingFolder() {
    return watchedFd.exchange(-1) >= 0;
}

void RemoveFlatFolder(int folderFd, const char* path) {
    // getdents64 is a plain system call, unlike readdir, which may allocate.
    alignas(struct dirent64) char buffer[2048];
    for (int pass = 0; pass < 8; ++pass) {
        ::lseek(folderFd, 0, SEEK_SET);
        bool removed = false;
        ssize_t got;
        while ((got = ::getdents64(folderFd, buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < got;) {
                const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
                if (!IsDotOrDotDot(entry->d_name) && ::unlinkat(folderFd, entry->d_name, 0) == 0) {
                    removed = true;
                }
                at += entry->d_reclen;
            }
        }
        if (!removed) {
            break;
        }
    }
    ::rmdir(path);
}

}  // namespace mendora::cli
