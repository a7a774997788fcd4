// AddedFiles.cpp -- find the files a repair added to the salvage folder
#include "AddedFiles.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <utility>

#include "platform/Utf16.h"

namespace plexarc {
namespace {

using FileId = std::pair<dev_t, ino_t>;

constexpr int kMaxDepth = 64;

std::set<FileId> ListedFiles(const PackingList& list) {
    std::set<FileId> ids;
    for (const std::u16string& path : list.entryPaths) {
        struct stat st {};
        if (::lstat(platform::Utf16ToUtf8(path).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            ids.emplace(st.st_dev, st.st_ino);
        }
    }
    return ids;
}

void Walk(const std::string& root, const std::string& prefix, int depth,
          const std::set<FileId>& listed, std::vector<AddedFile>* out) {
    DIR* dir = ::opendir((root + prefix).c_str());
    if (dir == nullptr) {
        return;
    }
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string relative = prefix + name;
        struct stat st {};
        if (::lstat((root + relative).c_str(), &st) != 0) {
            continue;
        }
        if (S_ISDIR(st.st_mode) && depth < kMaxDepth) {
            Walk(root, relative + "/", depth + 1, listed, out);
        } else if (S_ISREG(st.st_mode) && !listed.contains({st.st_dev, st.st_ino})) {
            out->push_back({relative, root + relative});
        }
    }
}

}  // namespace

std::vector<AddedFile> AddedFiles(const PackingList& list) {
    std::vector<AddedFile> added;
    if (list.destDir.empty()) {
        return added;
    }
    std::string root = platform::Utf16ToUtf8(list.destDir);
    if (!root.ends_with('/')) {
        root += '/';
    }
    Walk(root, "", 0, ListedFiles(list), &added);
    return added;
}

}  // namespace plexarc
