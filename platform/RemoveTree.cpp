// RemoveTree.cpp -- empty and remove folder trees with getdents64 and unlinkat
#include "RemoveTree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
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
void PassOver(int fd, ino_t entered, Pass* pass) {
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

template <typename Trail>
bool EmptyWith(int folderFd, Trail& trail) {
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
        PassOver(fd, here.entered, &pass);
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
    return EmptyWith(folderFd, trail);
}

bool EmptyFolderSignalSafe(int folderFd) {
    static FixedTrail trail;
    return EmptyWith(folderFd, trail);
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
