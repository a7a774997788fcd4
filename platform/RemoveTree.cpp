// RemoveTree.cpp -- empty and remove folder trees with getdents64 and unlinkat
#include "RemoveTree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "FolderList.h"
#include "Text.h"

namespace platform {
namespace {

// One folder on the way down. `entered` is the inode of the subfolder last
// walked into from it (0: none yet): subfolders that stay after being walked
// (something in them could not go) are passed over from then on, so each is
// walked once, and the walk ends.
struct Level {
    dev_t device;
    ino_t inode;
    ino_t entered;
};

// The trail of levels, outermost first. The growing one is for ordinary
// callers; the fixed one allocates nothing, for a signal handler.
class GrowingTrail {
public:
    bool Push(const Level& level) {
        levels_.push_back(level);
        return true;
    }
    void Pop() { levels_.pop_back(); }
    size_t Size() const { return levels_.size(); }
    Level& operator[](size_t i) { return levels_[i]; }

private:
    std::vector<Level> levels_;
};

class FixedTrail {
public:
    bool Push(const Level& level) {
        if (size_ == kSignalSafeDepth) {
            return false;
        }
        levels_[size_++] = level;
        return true;
    }
    void Pop() { --size_; }
    size_t Size() const { return size_; }
    Level& operator[](size_t i) { return levels_[i]; }

private:
    Level levels_[kSignalSafeDepth];
    size_t size_ = 0;
};

// At namespace scope, zero-initialised before the program starts: a local
// static would be initialised on first use, behind a guard a handler must not take.
FixedTrail signalSafeTrail;

bool IsDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

enum class Removal { kRemoved, kFolderStays, kStays };

Removal RemoveEntry(int folderFd, const struct dirent64& entry) {
    // unlinkat answers "is it a folder" itself (EISDIR) where the file system
    // does not fill in d_type.
    if (entry.d_type != DT_DIR) {
        if (::unlinkat(folderFd, entry.d_name, 0) == 0) {
            return Removal::kRemoved;
        }
        if (errno != EISDIR) {
            return Removal::kStays;
        }
    }
    if (::unlinkat(folderFd, entry.d_name, AT_REMOVEDIR) == 0) {
        return Removal::kRemoved;
    }
    return errno == ENOTEMPTY || errno == EEXIST ? Removal::kFolderStays : Removal::kStays;
}

// Files (entries that are not folders) are removed through one of these, made
// for each pass over a folder and finished at its end; Finish returns how many
// stayed. A signal handler removes each at once, allocating nothing, and only
// those of its share.
class ImmediateFiles {
public:
    struct Share {
        unsigned share = 0, shares = 1;
    };
    ImmediateFiles(int folderFd, Share share) : fd_(folderFd), share_(share) {}
    void Remove(const char* name) {
        if (!Mine(name) || ::unlinkat(fd_, name, 0) != 0) {
            ++left_;
        }
    }
    size_t Finish() { return left_; }

private:
    // FNV-1a: any spread does, as long as every process computes the same.
    bool Mine(const char* name) const {
        uint32_t hash = 2166136261u;
        for (; *name != '\0'; ++name) {
            hash = (hash ^ uint8_t(*name)) * 16777619u;
        }
        return hash % share_.shares == share_.share;
    }

    int fd_;
    Share share_;
    size_t left_ = 0;
};

// Everyone else removes them several at once. On a file system that discards
// the blocks of each file as it goes (ext4 mounted with "discard" and no
// journal to batch them), every unlink waits for the device: one at a time,
// 10,000 small files took 30 s on the machine this was measured on, eight at
// a time 2.3 s. The names are taken in batches, so memory stays bounded
// however many files a folder holds.
class ConcurrentFiles {
public:
    struct Share {};
    ConcurrentFiles(int folderFd, Share) : fd_(folderFd) {}
    void Remove(const char* name) {
        names_.emplace_back(name);
        if (names_.size() == kBatch) {
            Flush();
        }
    }
    size_t Finish() {
        Flush();
        return left_;
    }

private:
    static constexpr size_t kBatch = 4096;
    static constexpr size_t kConcurrentFrom = 64;  // fewer go faster than threads start
    static constexpr size_t kHelpers = 7;          // and the calling thread

    void Flush();

    int fd_;
    std::vector<std::string> names_;
    size_t left_ = 0;
};

void ConcurrentFiles::Flush() {
    std::atomic<size_t> next{0}, left{0};
    const auto work = [&] {
        for (size_t i = next++; i < names_.size(); i = next++) {
            if (::unlinkat(fd_, names_[i].c_str(), 0) != 0) {
                ++left;
            }
        }
    };
    std::vector<std::thread> helpers;
    try {
        while (names_.size() >= kConcurrentFrom && helpers.size() < kHelpers) {
            helpers.emplace_back(work);
        }
    } catch (const std::system_error&) {
        // fewer helpers: the calling thread takes what they would have
    }
    work();
    for (std::thread& helper : helpers) {
        helper.join();
    }
    left_ += left.load();
    names_.clear();
}

// What one pass over a folder found.
struct Pass {
    bool sawEntered = false;  // the subfolder last walked into is still listed
    bool next = false;        // a subfolder to walk into, named in `name`
    ino_t nextInode = 0;
    size_t left = 0;  // entries that stayed
    char name[NAME_MAX + 1];
};

// Removes what can go at once in the open folder and picks the first
// subfolder after `entered` (in listing order) that stayed because it is not
// empty. Removing entries while listing is safe: names not removed keep their
// places, and the walk makes another pass over the folder after each subfolder.
template <typename Files>
void PassOver(int fd, ino_t entered, typename Files::Share share, Pass* pass) {
    Files files(fd, share);
    alignas(struct dirent64) char buffer[4096];
    bool pastEntered = entered == 0;
    ::lseek(fd, 0, SEEK_SET);
    ssize_t got;
    while ((got = ::getdents64(fd, buffer, sizeof buffer)) > 0) {
        for (ssize_t at = 0; at < got;) {
            const auto& entry = *reinterpret_cast<const struct dirent64*>(buffer + at);
            at += entry.d_reclen;
            if (IsDotOrDotDot(entry.d_name)) {
                continue;
            }
            if (entry.d_type != DT_DIR && entry.d_type != DT_UNKNOWN) {
                files.Remove(entry.d_name);
                continue;
            }
            const bool isEntered = !pastEntered && entry.d_ino == entered;
            const Removal removal = RemoveEntry(fd, entry);
            if (removal != Removal::kRemoved) {
                ++pass->left;
            }
            if (removal == Removal::kFolderStays && pastEntered && !pass->next) {
                pass->next = true;
                pass->nextInode = entry.d_ino;
                std::strcpy(pass->name, entry.d_name);
            }
            if (isEntered) {
                pass->sawEntered = pastEntered = true;
            }
        }
    }
    pass->left += files.Finish();
}

// Opens the subfolder `name` and puts it on the trail; a closed descriptor
// when it cannot be entered (gone, a link swapped in, another file system,
// the trail full).
template <typename Trail>
int Enter(int fd, const char* name, Trail& trail) {
    const int sub = ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (sub < 0) {
        return -1;
    }
    if (::fstat(sub, &st) != 0 || st.st_dev != trail[0].device ||
        !trail.Push(Level{st.st_dev, st.st_ino, 0})) {
        ::close(sub);
        return -1;
    }
    return sub;
}

// Opens the parent of the open folder, if it is the level below the top of
// the trail; -1 otherwise (the folder was moved while it was emptied).
template <typename Trail>
int Climb(int fd, Trail& trail) {
    const int parent = ::openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st {};
    const Level& expected = trail[trail.Size() - 2];
    if (parent >= 0 && ::fstat(parent, &st) == 0 && st.st_dev == expected.device &&
        st.st_ino == expected.inode) {
        return parent;
    }
    if (parent >= 0) {
        ::close(parent);
    }
    return -1;
}

template <typename Files, typename Trail>
bool EmptyWith(int folderFd, Trail& trail, typename Files::Share share = {}) {
    // A descriptor of our own: the walk moves it up and down, and seeks it.
    int fd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !trail.Push(Level{st.st_dev, st.st_ino, 0})) {
        if (fd >= 0) {
            ::close(fd);
        }
        return false;
    }
    while (true) {
        Level& here = trail[trail.Size() - 1];
        Pass pass;
        PassOver<Files>(fd, here.entered, share, &pass);
        if (here.entered != 0 && !pass.sawEntered) {
            // Someone else removed the subfolder we came from, and with it
            // our place in the listing: start over from the first.
            here.entered = 0;
            continue;
        }
        if (pass.next) {
            here.entered = pass.nextInode;
            if (const int sub = Enter(fd, pass.name, trail); sub >= 0) {
                ::close(fd);
                fd = sub;
            }
            continue;
        }
        if (trail.Size() == 1) {
            ::close(fd);
            trail.Pop();
            return pass.left == 0;
        }
        const int parent = Climb(fd, trail);
        ::close(fd);
        trail.Pop();
        if (parent < 0) {
            while (trail.Size() > 0) {
                trail.Pop();
            }
            return false;  // going on could reach outside the tree
        }
        fd = parent;
    }
}

}  // namespace

bool EmptyFolder(int folderFd) {
    GrowingTrail trail;
    return EmptyWith<ConcurrentFiles>(folderFd, trail);
}

bool EmptyFolderSignalSafe(int folderFd, unsigned share, unsigned shares) {
    return EmptyWith<ImmediateFiles>(folderFd, signalSafeTrail,
                                     {share < shares ? share : 0, shares > 0 ? shares : 1});
}

bool RemoveTree(const std::string& path) {
    const std::string trimmed = WithoutTrailingSeparators(path);
    struct stat st {};
    if (::lstat(trimmed.c_str(), &st) != 0) {
        return errno == ENOENT;
    }
    if (!S_ISDIR(st.st_mode)) {
        return ::unlink(trimmed.c_str()) == 0;
    }
    const UniqueFd fd = OpenFolder(trimmed);
    if (!fd.IsOpen()) {
        return false;
    }
    EmptyFolder(fd.Get());
    return ::rmdir(trimmed.c_str()) == 0;
}

}  // namespace platform
