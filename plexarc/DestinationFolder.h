// DestinationFolder.h -- make the folders and files of salvaged entries, refusing links
#pragma once

#include <cerrno>
#include <string>
#include <string_view>

#include "platform/Files.h"

namespace plexarc {

// An open file, or the errno of the step that failed (0 when there was nothing
// to open: a folder entry's name has no file).
struct OpenedFile {
    platform::UniqueFd fd;
    int error = 0;
};

// The folder that entries are written under. Every folder on an entry's path is
// made and opened inside the one before it, through descriptors that refuse
// symbolic links (O_NOFOLLOW | O_DIRECTORY), and the file is opened in the last
// one the same way: a link planted anywhere on the path, not only at its end,
// leads nowhere. The destination is a plain prefix of every path, as the
// design joins it: the folder up to its last "/" is opened as the caller gave
// it, and what follows that "/" is put before every entry name.
class DestinationFolder {
public:
    // How many folders one salvage may make. Office packages hold a few dozen;
    // a crafted one can name a new folder every two bytes, and making and
    // later removing hundreds of thousands of folders takes minutes on a
    // journaled disk. An entry whose folders would go past the budget is not
    // written (the error kOverBudget), like an entry whose name cannot be
    // created.
    static constexpr size_t kFolderBudget = 1024;
    static constexpr int kOverBudget = EMLINK;

    explicit DestinationFolder(const std::string& destDir);

    // Makes the folders on the entry's path: the components before its last
    // "/" ("ppt/slides/slide1.xml" -> "ppt", "ppt/slides"; a folder entry's
    // own name counts). Returns the errno of the first step that failed, or 0.
    int MakeFolders(std::string_view name);

    // Opens the entry's file for writing, creating or truncating it, after
    // making its folders.
    OpenedFile CreateFile(std::string_view name);

    // Opens the entry's file, written before, for writing; makes nothing.
    OpenedFile OpenFile(std::string_view name);

private:
    struct Parent {
        int fd;  // owned by the folder cache; -1 when the folders could not be opened
        int error;
    };
    // Opens (and with `make`, makes) the folders before the last "/" of a
    // path relative to the root.
    Parent OpenFolders(const std::string& relative, bool make);
    OpenedFile Open(std::string_view name, int flags, bool make);

    platform::UniqueFd root_;  // the folder up to the destination's last "/"
    int rootError_;            // why it did not open
    std::string prefix_;       // what follows that "/", put before every name
    size_t rootLength_;        // length of the root's path, for the PATH_MAX rule
    size_t foldersMade_ = 0;   // against kFolderBudget
    // The folder last opened (its relative path with the trailing "/"), kept
    // while entries of one folder follow each other.
    std::string cachedFolders_;
    platform::UniqueFd cachedFd_;
};

}  // namespace plexarc
