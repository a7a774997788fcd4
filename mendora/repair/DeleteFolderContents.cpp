// DeleteFolderContents.cpp -- empty a folder without following links
#include "DeleteFolderContents.h"

#include "platform/FolderList.h"
#include "platform/RemoveTree.h"
#include "platform/Utf16.h"

namespace mendora {

void DeleteFolderContents(const std::u16string& folder) {
    // Everything is removed relative to the open folder that holds it, so a
    // link swapped in for a folder is removed itself, never walked into.
    const platform::UniqueFd fd = platform::OpenFolder(platform::Utf16ToUtf8(folder));
    if (fd.IsOpen()) {
        platform::EmptyFolder(fd.Get());
    }
}

}  // namespace mendora
