// PackPackage.h -- write the packing list as a new ZIP package
#pragma once

#include <string>

#include "PackingList.h"

namespace plexarc {

// Creates (or replaces) the package at `outputPath` (UTF-8) from `list`, in its
// order: a file entry for each path that opens as a regular file, read when the
// archive is written, and a folder entry for each path that does not; then
// the rebuilt main parts that no entry names (AddedFiles.h). Peak
// memory does not grow with the size of the files. False when the output cannot
// be created, opened as an archive, or written out.
bool PackPackage(const std::string& outputPath, const PackingList& list);

}  // namespace plexarc
