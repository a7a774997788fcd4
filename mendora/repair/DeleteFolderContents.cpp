// DeleteFolderContents.cpp -- empty a folder without following links
#include "DeleteFolderContents.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/Utf16.h"

namespace mendora {
namespace {

// Works on descriptors relative to the open folder, and opens subfolders with
// O_NOFOLLOW, so that a link swapped in for a folder is never walked into.
void EmptyFolderAt(int folderFd) {
    DIR* dir = ::fdopendir(folderFd);
    if (dir == nullptr) {
        ::close(folderFd);
        return;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    for (const std::string& name : names) {
        if (::unlinkat(folderFd, name.c_str(), 0) == 0) {
            continue;
        }
        const int sub =
            ::openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0) {
            continue;  // neither a file nor a folder we may enter: it stays
        }
        EmptyFolderAt(sub);
        ::unlinkat(folderFd, name.c_str(), AT_REMOVEDIR);  // fails if something stayed inside
    }
    ::closedir(dir);  // closes folderFd too
}

}  // namespace

void DeleteFolderContents(const std::u16string& folder) {
    std::string path = platform::Utf16ToUtf8(folder);
    // A trailing slash would make the kernel follow a link at the path.
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        EmptyFolderAt(fd);
    }
}

}  // namespace mendora
