// FolderList.cpp -- list a folder through a descriptor of its own
#include "FolderList.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "Text.h"

namespace platform {

UniqueFd OpenFolder(const std::string& path) {
    return UniqueFd(::open(WithoutTrailingSeparators(path).c_str(),
                           O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

std::optional<std::vector<std::string>> ListFolder(int folderFd, NameOrder order) {
    // A fresh open file description starts at the first entry, whatever
    // position folderFd has; closedir closes it, never folderFd.
    const int listFd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (dir == nullptr) {
        if (listFd >= 0) {
            ::close(listFd);
        }
        return std::nullopt;
    }
    std::vector<std::string> names;
    errno = 0;  // readdir ends with nullptr both at the end and on an error
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
    const int error = errno;
    ::closedir(dir);
    if (error != 0) {
        errno = error;
        return std::nullopt;
    }
    if (order == NameOrder::kSorted) {
        std::sort(names.begin(), names.end());
    }
    return names;
}

std::optional<std::vector<std::string>> ListFolder(const std::string& path, NameOrder order) {
    const UniqueFd fd = OpenFolder(path);
    if (!fd.IsOpen()) {
        return std::nullopt;
    }
    return ListFolder(fd.Get(), order);
}

}  // namespace platform
