// AddedFiles.h -- files written into the salvage folder after the salvage, under new names
#pragma once

#include <string>
#include <vector>

#include "PackingList.h"

namespace plexarc {

struct AddedFile {
    std::string name;  // relative to the salvage folder, "/" between folders
    std::string path;
};

// The regular files below list.destDir that are none of the listed entries'
// files (compared by device and inode, so an entry whose name was spelled
// with backslashes is not packed twice): parts a repair rebuilt because the
// package had lost them. In byte order of their names. Links are neither
// listed nor followed, folders deeper than 64 levels are not walked, and an
// empty destDir (a list built by hand) gives nothing.
std::vector<AddedFile> AddedFiles(const PackingList& list);

}  // namespace plexarc
