// AddedFiles.h -- main parts a repair rebuilt in the salvage folder, to be packed too
#pragma once

#include <string>
#include <vector>

#include "PackingList.h"

namespace plexarc {

struct AddedFile {
    std::string name;  // relative to the salvage folder, "/" between folders
    std::string path;
};

// The packer packs the list and nothing else, with one exception: a workbook
// or presentation that lost its main part can have it rebuilt from the parts
// it lists, and the rebuilt part and its relationships must go into the
// package although no entry named them. So these few names, when no entry
// has them, are packed after the list if they are regular files (not links)
// in list.destDir that are none of the listed entries' files (compared by
// device and inode: an entry spelled with backslashes is not packed twice).
// In this order: xl/workbook.xml, its relationships, ppt/presentation.xml,
// its relationships. Nothing for a list built by hand (no destDir).
std::vector<AddedFile> AddedFiles(const PackingList& list);

}  // namespace plexarc
