// ScanFolder.cpp -- list the repair workspace into the list of found parts
#include "COfficeFile.h"
#include "FolderWalk.h"
#include "platform/Utf16.h"

namespace mendora {

void COfficeFile::ScanFolder(const std::u16string& folder, const std::u16string& prefix) {
    // The walk gives the names of one folder in byte order: the system's own
    // order is arbitrary, and it shows in the rebuilt content types. Folders
    // are walked but not listed: no part is a folder, and listing every folder
    // of a deep path by its full name would cost memory in the square of the
    // depth (40 names of 2,000 one-letter folders would list 80,000 names of
    // up to 4 KB each).
    WalkFolder(platform::Utf16ToUtf8(folder),
               {.enter =
                    [&](const FolderEntry& entry) {
                        // The salvage's record is no part.
                        std::u16string name = prefix + platform::Utf8ToUtf16(entry.path);
                        if (!entry.isFolder && name != kSalvageRecordName) {
                            partList.push_back(std::move(name));
                        }
                        return entry.isFolder;
                    },
                .leave = [](const FolderEntry&) {}});
}

}  // namespace mendora
