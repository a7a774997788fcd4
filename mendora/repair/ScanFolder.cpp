// ScanFolder.cpp -- list the repair workspace into the list of found parts
#include "COfficeFile.h"
#include "FolderWalk.h"
#include "SalvageNotes.h"
#include "platform/Utf16.h"

namespace mendora {

void COfficeFile::ScanFolder(const std::u16string& folder, const std::u16string& prefix) {
    // The walk gives the names of one folder in byte order: the system's own
    // order is arbitrary, and it shows in the rebuilt content types. Folders
    // are walked but not listed: no part is a folder, and listing every folder
    // of a deep path by its full name would cost memory in the square of the
    // depth (40 names of 2,000 one-letter folders would list 80,000 names of
    // up to 4 KB each).
    // The salvage's record at the top of the workspace is no part.
    const bool top = folder == workDir;
    const std::string record = platform::Utf16ToUtf8(std::u16string(kSalvageRecordName));
    WalkFolder(platform::Utf16ToUtf8(folder),
               {.enter =
                    [&](const FolderEntry& entry) {
                        if (top && entry.path == record) {
                            return false;
                        }
                        if (!entry.isFolder) {
                            partList.push_back(prefix + platform::Utf8ToUtf16(entry.path));
                        }
                        return entry.isFolder;
                    },
                .leave = [](const FolderEntry&) {}});
}

}  // namespace mendora
