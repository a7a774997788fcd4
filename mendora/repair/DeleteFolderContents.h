// DeleteFolderContents.h -- empty a folder, keeping the folder itself
#pragma once

#include <string>

namespace mendora {

// Removes everything inside `folder` (which ends in "/"): files, links and
// folders, depth first. A symbolic link is removed itself; what it points to is
// never touched. Whatever cannot be removed stays, and the walk goes on; a
// folder that does not exist is left alone. One descriptor is open at a time
// however deep the folders go, so the descriptor limit never leaves a deep
// tree behind (see platform/RemoveTree.h).
void DeleteFolderContents(const std::u16string& folder);

}  // namespace mendora
