// FolderWalk.h -- walk a folder tree with one descriptor open at a time
//
// The workspace holds whatever a damaged package named, which may be folders
// thousands of levels deep. A walk that keeps one descriptor per level runs out
// of descriptors (and a walk by full path runs past PATH_MAX and costs time in
// the square of the depth). This walk holds one folder open: it goes down with
// openat(O_NOFOLLOW) and back up with openat(".."), checking that the folder it
// reaches is the one it left (device and inode), and stops if it is not. It
// never follows a symbolic link.
#pragma once

#include <functional>
#include <string>

namespace mendora {

struct FolderEntry {
    int folderFd;             // the open folder holding the entry
    const std::string& name;  // the entry's name in that folder
    const std::string& path;  // its name below the walked root, "/" between components
    bool isFolder;            // a real folder (not a link to one)
};

struct FolderWalkVisitor {
    // Called for every entry, the names of one folder in byte order. Returns
    // whether to walk into the entry (only folders are walked into).
    std::function<bool(const FolderEntry&)> enter;
    // Called after the contents of a folder that `enter` walked into, with its
    // parent open as folderFd.
    std::function<void(const FolderEntry&)> leave;
};

// Walks the tree below `root` (a link at `root` is not followed) depth first.
// False when `root` cannot be opened or the walk had to stop because a folder
// was moved while it was being walked.
bool WalkFolder(const std::string& root, const FolderWalkVisitor& visitor);

}  // namespace mendora
