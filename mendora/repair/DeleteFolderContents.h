// DeleteFolderContents.h -- empty a folder, keeping the folder itself
#pragma once

#include <string>

namespace mendora {

// Removes everything inside `folder` (which ends in "/"): files, links and
// folders, depth first. A symbolic link is removed itself; what it points to is
// never touched. Whatever cannot be removed stays, and the walk goes on; a
// folder that does not exist is left alone.
void DeleteFolderContents(const std::u16string& folder);

}  // namespace mendora
