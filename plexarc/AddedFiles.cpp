// AddedFiles.cpp -- find the rebuilt main parts the packing list does not name
#include "AddedFiles.h"

#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <utility>

#include "platform/Utf16.h"

namespace plexarc {
namespace {

using FileId = std::pair<dev_t, ino_t>;

// The order here is the order of packing. Entry names are compared with these exactly, so case and
// the kind of slash matter.
constexpr const char16_t* kRebuildable[] = {
    u"xl/workbook.xml",
    u"xl/_rels/workbook.xml.rels",
    u"ppt/presentation.xml",
    u"ppt/_rels/presentation.xml.rels",
};

// Identities of the listed files as they are on disk now. A path that is gone, or is a link or
// folder, adds nothing.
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

}  // namespace

std::vector<AddedFile> AddedFiles(const PackingList& list) {
    std::vector<AddedFile> added;
    // Without this return an empty folder would turn into the root "/" below, and /xl/workbook.xml
    // of the machine itself would be looked at.
    if (list.destDir.empty()) {
        return added;
    }
    std::string root = platform::Utf16ToUtf8(list.destDir);
    if (!root.ends_with('/')) {
        root += '/';
    }
    std::set<FileId> listed;
    // A flag of its own, since a set that was read can be empty too.
    bool listedRead = false;
    for (const char16_t* name : kRebuildable) {
        const auto& names = list.entryNames;
        if (std::find(names.begin(), names.end(), name) != names.end()) {
            continue;
        }
        const std::string name8 = platform::Utf16ToUtf8(name);
        struct stat st {};
        // lstat does not follow a link, so a link under one of these names fails the regular-file
        // check.
        if (::lstat((root + name8).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            continue;
        }
        if (!listedRead) {
            listed = ListedFiles(list);  // only when a rebuilt part is there at all
            listedRead = true;
        }
        // An entry named ppt\presentation.xml gets past the name check above, but its file has the
        // same device and inode as ppt/presentation.xml and is left out here.
        if (!listed.contains({st.st_dev, st.st_ino})) {
            added.push_back({name8, root + name8});
        }
    }
    return added;
}

}  // namespace plexarc
