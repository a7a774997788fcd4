// FolderList.h -- the names in a folder, read through a descriptor
//
// Every folder listing of the programs goes through here, so each one skips
// "." and ".." by name (readdir does not promise to give them first), never
// follows a link at the folder's own path, and reads through a descriptor of
// its own: the caller's descriptor keeps its position and stays usable for
// openat and unlinkat on the names it gets back.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Files.h"

namespace platform {

enum class NameOrder {
    kAsListed,  // whatever order the file system gives (cheapest)
    kSorted,    // byte order: wherever the order shows in an output
};

// Opens a folder for listing and for the *at calls. A symbolic link at `path`
// is not followed (trailing separators are dropped first: with them the
// kernel would follow it). A closed descriptor, errno set, when `path` is not
// a folder or cannot be opened.
UniqueFd OpenFolder(const std::string& path);

// The names in the folder open as `folderFd`, without "." and "..". nullopt,
// errno set, when it cannot be listed.
std::optional<std::vector<std::string>> ListFolder(int folderFd,
                                                   NameOrder order = NameOrder::kSorted);

// The same for the folder at `path`, opened as OpenFolder does.
std::optional<std::vector<std::string>> ListFolder(const std::string& path,
                                                   NameOrder order = NameOrder::kSorted);

}  // namespace platform
