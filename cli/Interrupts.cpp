// Interrupts.cpp -- remove the staging folder and the workspace of a run on an interrupt
#include "Interrupts.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/RemoveTree.h"

namespace mendora::cli {
namespace {

// The handler may run on any thread, so each descriptor is claimed with an
// atomic exchange: whoever takes it (the handler or StopWatchingFolder) owns
// the folder. The path is written only while nothing is watched.
struct Slot {
    std::atomic<int> fd{-1};
    char path[4096];
};
Slot slots[2];  // indexed by Watched; the staging folder, beside the user's files, goes first
static_assert(std::atomic<int>::is_always_lock_free);
std::atomic<bool> removing{false};

constexpr int kTreePasses = 4;
constexpr unsigned kRemovers = 8;

// Where every unlink waits for the device (see platform/RemoveTree.cpp), a
// workspace of 200,000 files written to disk took 43 s to remove one file at
// a time on the machine this was measured on, 24 s in eight processes.
// A handler starts no thread, but it may fork (_Fork is async-signal-safe):
// each forked process removes one share of the files; then the handler empties
// what is left, the folders, and whatever helper threads of the repair wrote
// meanwhile. A fork that fails leaves its share to the last passes.
void RemoveTreeFolder(int folderFd, const char* path) {
    pid_t removers[kRemovers];
    unsigned started = 0;
    for (unsigned share = 0; share < kRemovers; ++share) {
        const pid_t pid = ::_Fork();
        if (pid == 0) {
            platform::EmptyFolderSignalSafe(folderFd, share, kRemovers);
            ::_exit(0);
        }
        if (pid > 0) {
            removers[started++] = pid;
        }
    }
    for (unsigned i = 0; i < started; ++i) {
        while (::waitpid(removers[i], nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    for (int pass = 0; pass < kTreePasses; ++pass) {
        platform::EmptyFolderSignalSafe(folderFd);
        if (::rmdir(path) == 0 || errno != ENOTEMPTY) {
            return;
        }
    }
}

void OnInterrupt(int signal) {
    if (removing.exchange(true)) {
        // Another thread caught an interrupt first and is removing: it ends
        // the process when done, and ending it here would cut that short.
        for (;;) {
            ::pause();
        }
    }
    for (const Watched which : {Watched::kStagingFolder, Watched::kWorkspace}) {
        Slot& slot = slots[int(which)];
        const int fd = slot.fd.exchange(-1);
        if (fd < 0) {
            continue;
        }
        if (which == Watched::kStagingFolder) {
            RemoveFlatFolder(fd, slot.path);
        } else {
            RemoveTreeFolder(fd, slot.path);
        }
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

bool WatchFolder(Watched which, int folderFd, const std::string& path) {
    StopWatchingFolder(which);
    Slot& slot = slots[int(which)];
    if (path.size() >= sizeof slot.path) {
        return false;
    }
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    slot.fd.store(folderFd);
    return true;
}

bool StopWatchingFolder(Watched which) {
    return slots[int(which)].fd.exchange(-1) >= 0;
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
