// DestinationFolder.cpp -- folders made one inside the other, files opened inside them, no link
// followed
#include "DestinationFolder.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>

#include <cerrno>
#include <utility>

#include "EntryName.h"

namespace plexarc {
namespace {

platform::UniqueFd OpenFolder(int at, const std::string& name) {
    return platform::UniqueFd(
        ::openat(at, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

}  // namespace

DestinationFolder::DestinationFolder(const std::string& destDir) {
    const size_t slash = destDir.rfind('/');
    const std::string root = slash == std::string::npos ? "." : destDir.substr(0, slash + 1);
    prefix_ = slash == std::string::npos ? destDir : destDir.substr(slash + 1);
    rootLength_ = slash == std::string::npos ? 0 : slash + 1;
    // The caller's own folder is opened as given, links and all: it is the
    // caller's to check. Only what the package names is held to refuse links.
    root_ = platform::UniqueFd(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    rootError_ = root_.IsOpen() ? 0 : errno;
}

// Making each folder by its full path would make the kernel walk every earlier
// component again, which grows with the square of the depth; each is made and
// opened through the descriptor of the one before it instead. A folder whose
// path would not fit in PATH_MAX is not made: no file could be opened in it by
// its path, and whoever walks the folder by path could not reach it.
DestinationFolder::Parent DestinationFolder::OpenFolders(const std::string& relative, bool make) {
    if (!root_.IsOpen()) {
        return {-1, rootError_};
    }
    const std::string_view folders(relative.data(), relative.rfind('/') + 1);  // npos + 1 == 0
    if (folders.empty()) {
        return {root_.Get(), 0};
    }
    if (cachedFd_.IsOpen() && folders == cachedFolders_) {
        return {cachedFd_.Get(), 0};
    }
    int at = root_.Get();
    platform::UniqueFd folderFd;
    size_t pathLength = rootLength_;
    for (const std::string_view name : FoldersOnPath(folders)) {
        const std::string component(name);
        pathLength += component.size();
        if (pathLength >= PATH_MAX) {
            return {-1, ENAMETOOLONG};
        }
        // `at` belongs to folderFd until the next folder is open.
        platform::UniqueFd next = OpenFolder(at, component);
        if (!next.IsOpen() && errno == ENOENT && make) {
            if (foldersMade_ >= kFolderBudget) {
                return {-1, kOverBudget};
            }
            if (::mkdirat(at, component.c_str(), 0777) == 0) {
                ++foldersMade_;
            } else if (errno != EEXIST) {
                return {-1, errno};
            }
            next = OpenFolder(at, component);
        }
        if (!next.IsOpen()) {
            return {-1, errno};
        }
        folderFd = std::move(next);
        at = folderFd.Get();
        pathLength += 1;  // the separator before the next component
    }
    cachedFolders_ = folders;
    cachedFd_ = std::move(folderFd);
    return {cachedFd_.IsOpen() ? cachedFd_.Get() : root_.Get(), 0};
}

int DestinationFolder::MakeFolders(std::string_view name) {
    return OpenFolders(prefix_ + std::string(name), true).error;
}

OpenedFile DestinationFolder::Open(std::string_view name, int flags, bool make) {
    const std::string relative = prefix_ + std::string(name);
    const Parent parent = OpenFolders(relative, make);
    if (parent.fd < 0) {
        return {platform::UniqueFd(), parent.error};
    }
    const std::string leaf = relative.substr(relative.rfind('/') + 1);  // npos + 1 == 0
    if (leaf.empty()) {
        return {};
    }
    if (rootLength_ + relative.size() >= PATH_MAX) {
        return {platform::UniqueFd(), ENAMETOOLONG};
    }
    platform::UniqueFd fd(::openat(parent.fd, leaf.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, 0666));
    const int error = fd.IsOpen() ? 0 : errno;
    return {std::move(fd), error};
}

OpenedFile DestinationFolder::CreateFile(std::string_view name) {
    return Open(name, O_WRONLY | O_CREAT | O_TRUNC, true);
}

OpenedFile DestinationFolder::OpenFile(std::string_view name) {
    return Open(name, O_WRONLY, false);
}

}  // namespace plexarc
