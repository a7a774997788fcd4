// FolderWalk.cpp -- a depth-first folder walk on a single descriptor
#include "FolderWalk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/Files.h"
#include "platform/FolderList.h"
#include "platform/Text.h"

namespace mendora {
namespace {

// One folder on the way down: what is left to visit in it, and who it is.
struct Level {
    std::vector<std::string> names;  // sorted; visited front to back
    size_t next = 0;
    dev_t device = 0;
    ino_t inode = 0;
    size_t pathLength = 0;  // length of the walk's path for this folder
};

bool Identify(int fd, Level* level) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return false;
    }
    level->device = st.st_dev;
    level->inode = st.st_ino;
    level->names = platform::ListFolder(fd).value_or(std::vector<std::string>{});
    return true;
}

// Opens the parent of the open folder and checks that it is `expected`.
platform::UniqueFd ClimbTo(int fd, const Level& expected) {
    platform::UniqueFd parent(::openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat st {};
    if (!parent.IsOpen() || ::fstat(parent.Get(), &st) != 0 || st.st_dev != expected.device ||
        st.st_ino != expected.inode) {
        return {};
    }
    return parent;
}

}  // namespace

bool WalkFolder(const std::string& root, const FolderWalkVisitor& visitor) {
    // A trailing slash would make the kernel follow a link at the path.
    const std::string start = platform::WithoutTrailingSeparators(root);
    platform::UniqueFd fd(::open(start.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    std::vector<Level> levels(1);
    if (!fd.IsOpen() || !Identify(fd.Get(), &levels.back())) {
        return false;
    }
    std::string path;
    while (true) {
        Level& level = levels.back();
        if (level.next == level.names.size()) {
            if (levels.size() == 1) {
                return true;
            }
            platform::UniqueFd parent = ClimbTo(fd.Get(), levels[levels.size() - 2]);
            if (!parent.IsOpen()) {
                return false;  // moved under us: going on could reach outside the root
            }
            fd = std::move(parent);
            path.resize(level.pathLength);
            levels.pop_back();
            const Level& up = levels.back();
            visitor.leave(FolderEntry{fd.Get(), up.names[up.next - 1], path, true});
            continue;
        }
        const std::string& name = level.names[level.next++];
        path.resize(level.pathLength);
        if (!path.empty()) {
            path += '/';
        }
        path += name;
        struct stat st {};
        const bool isFolder =
            ::fstatat(fd.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        if (!visitor.enter(FolderEntry{fd.Get(), name, path, isFolder}) || !isFolder) {
            continue;
        }
        platform::UniqueFd sub(
            ::openat(fd.Get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        Level down;
        if (!sub.IsOpen() || !Identify(sub.Get(), &down)) {
            continue;  // cannot enter: what is inside stays unvisited
        }
        down.pathLength = path.size();
        fd = std::move(sub);
        levels.push_back(std::move(down));
    }
}

}  // namespace mendora
