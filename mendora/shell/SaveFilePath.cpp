// SaveFilePath.cpp -- pack the current repairer's workspace into the hidden repaired copy
#include <dirent.h>

#include <cstdlib>
#include <string_view>

#include "CurrentRepairer.h"
#include "HiddenToggle.h"
#include "NativeMethods.h"
#include "platform/PendingFile.h"
#include "platform/Utf16.h"
#include "plexarc/plexarc.h"

namespace mendora::shell {
namespace {

// True when the folder holds nothing (or cannot be read). Close empties the
// workspace but keeps the repairer; packing then would write a package of
// empty folder entries in place of the parts and call it done.
bool IsEmptyFolder(const std::u16string& folder) {
    DIR* dir = ::opendir(platform::Utf16ToUtf8(folder).c_str());
    if (dir == nullptr) {
        return true;
    }
    bool empty = true;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            empty = false;
            break;
        }
    }
    ::closedir(dir);
    return empty;
}

int PackRepairedCopy(const std::u16string& path) noexcept {
    try {
        COfficeFile* file = CurrentRepairer().get();
        if (file == nullptr || IsEmptyFolder(file->workDir)) {
            return 0;
        }
        file->outputPath = platform::Utf16ToUtf8(path);
        // The packer replaces a file by renaming over it; a folder, a device or
        // a link standing at the path is not replaced.
        if (!platform::IsReplaceableTarget(file->outputPath, nullptr)) {
            return 0;
        }
        if (!icompress(file->outputPath.c_str())) {
            return 0;
        }
        ToggleHidden(file->outputPath);
        return 1;
    } catch (...) {
        return 0;
    }
}

}  // namespace

Value SaveFilePath(std::span<const Value> args) {
    const std::u16string text = ArgumentText(args[0]);
    if (EqualsKeyword(text, "progress")) {
        return Value::MakeInteger(std::rand() % 60);
    }
    if (EqualsKeyword(text, "chart")) {
        std::rand();  // drawn and dropped: this branch consumes two values of the sequence
        return Value::MakeInteger(std::rand() % 5 + 5);
    }
    return Value::MakeInteger(PackRepairedCopy(text));
}

}  // namespace mendora::shell
