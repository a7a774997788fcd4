// Close.cpp -- empty the repair workspace and delete the repaired copies as the window closes
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "CurrentRepairer.h"
#include "DeleteFolderContents.h"
#include "NativeMethods.h"
#include "SalvageNotes.h"
#include "platform/FileAttributes.h"
#include "platform/Text.h"
#include "platform/Utf16.h"

namespace mendora::shell {
namespace {

// The names in `folder`, without "." and ".."; none when the folder cannot be
// opened or is a symbolic link (no walk follows a link).
std::vector<std::string> NamesIn(const std::string& path) {
    const std::string folder = platform::WithoutTrailingSeparators(path);
    std::vector<std::string> names;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return names;
    }
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    ::closedir(dir);
    return names;
}

// Deletes every entry of the folder whose attribute word has the archive bit:
// the repaired copies (hidden, archive) and any other plain file. Folders read
// as directory and stay, and nothing below them is looked at.
void CleanOutputFolder(const std::u16string& folderText) {
    std::string folder = platform::Utf16ToUtf8(folderText);
    if (folder.empty()) {
        return;
    }
    if (folder.back() != '/') {
        folder.push_back('/');  // never "<folder><name>": that names a file beside the folder
    }
    for (const std::string& name : NamesIn(folder)) {
        const std::string path = folder + name;
        const auto word = platform::GetFileAttributeWord(path);
        if (word && (*word & platform::kAttributeArchive) != 0) {
            ::unlink(path.c_str());  // best effort: a file that stays is left to the next run
        }
    }
}

}  // namespace

Value Close(std::span<const Value> args) {
    if (const auto& file = CurrentRepairer()) {
        DeleteFolderContents(file->workDir);  // the repairer itself stays in the slot
        RemoveSalvageNotes(file->workDir);
    }
    if (args[0] != Value::MakeInteger(0)) {
        CleanOutputFolder(ArgumentText(args[0]));
    }
    return Value();
}

}  // namespace mendora::shell
