// ScanFolder.cpp -- list the repair workspace into the list of found parts
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "COfficeFile.h"
#include "platform/Utf16.h"

namespace mendora {
namespace {

// The names in one folder, without "." and "..", in byte order: the system's
// own order is arbitrary, and it shows in the rebuilt content types.
std::vector<std::string> SortedNames(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

void COfficeFile::ScanFolder(const std::u16string& folder, const std::u16string& prefix) {
    const std::string folder8 = platform::Utf16ToUtf8(folder);
    for (const std::string& name : SortedNames(folder8)) {
        const std::u16string name16 = platform::Utf8ToUtf16(name);
        partList.push_back(prefix + name16);
        struct stat st {};
        if (::lstat((folder8 + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            ScanFolder(folder + name16 + u"/", prefix + name16 + u"/");
        }
    }
}

}  // namespace mendora
