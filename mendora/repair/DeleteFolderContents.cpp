// DeleteFolderContents.cpp -- empty a folder without following links
#include "DeleteFolderContents.h"

#include <fcntl.h>
#include <unistd.h>

#include "FolderWalk.h"
#include "platform/Utf16.h"

namespace mendora {

void DeleteFolderContents(const std::u16string& folder) {
    // Everything is removed relative to the open folder that holds it, so a
    // link swapped in for a folder is removed itself, never walked into.
    WalkFolder(platform::Utf16ToUtf8(folder),
               {.enter =
                    [](const FolderEntry& entry) {
                        if (::unlinkat(entry.folderFd, entry.name.c_str(), 0) == 0) {
                            return false;
                        }
                        return entry.isFolder;  // neither file nor folder we may enter: it stays
                    },
                .leave =
                    [](const FolderEntry& entry) {
                        // Fails when something stayed inside; the rest goes on.
                        ::unlinkat(entry.folderFd, entry.name.c_str(), AT_REMOVEDIR);
                    }});
}

}  // namespace mendora
