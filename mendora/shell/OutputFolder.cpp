// OutputFolder.cpp -- the folder of repaired copies, and removing what the program made there
#include "OutputFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <set>

#include "platform/FileAttributes.h"
#include "platform/Files.h"
#include "platform/FolderList.h"
#include "platform/Text.h"
#include "platform/UserFolders.h"
#include "platform/Utf16.h"
#include "platform/VersionTable.h"

namespace mendora::shell {
namespace {

// Derives the output folder from the version table's display name and tests callers' paths against
// it. The folder is worked out again on each call, and an empty result makes the path checks
// refuse, the making fail and the removal do nothing. Names of this run's copies sit in a set
// behind a mutex; removal combines that set with the hidden mark on disk, which outlives the
// process.
constexpr std::u16string_view kDisplayNameQuery = u"\\StringFileInfo\\%04x%04x\\FileDescription";

std::mutex madeMutex;
// Hands out the bare set, so the caller must hold madeMutex for as long as it uses the reference.
std::set<std::string>& MadeCopies() {
    static std::set<std::string> names;
    return names;
}

bool IsMadeCopy(const std::string& name) {
    std::lock_guard lock(madeMutex);
    return MadeCopies().contains(name);
}

// A regular file right in the folder whose attribute word has the hidden bit.
// Opened without following a link and without blocking on a FIFO.
bool IsMarkedHidden(int folderFd, const char* name) {
    const platform::UniqueFd fd(
        ::openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat st {};
    if (!fd.IsOpen() || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return false;
    }
    char text[32] = {};
    // One byte less than the buffer keeps a final zero for strtoul. A longer value makes the call
    // fail with -1, which counts as no mark.
    const ssize_t length =
        ::fgetxattr(fd.Get(), platform::kAttributeXattrName, text, sizeof text - 1);
    if (length <= 0) {
        return false;  // no word: an archive file, which the user may have put there
    }
    const unsigned long word = std::strtoul(text, nullptr, 16);
    return (word & platform::kAttributeHidden) != 0;
}

}  // namespace

std::string OutputFolder() {
    const std::string name = platform::Utf16ToUtf8(platform::QueryVersionText(kDisplayNameQuery));
    return platform::OutputFolderFor(name);
}

std::string OutputFileName(const std::string& path) {
    const std::string folder = OutputFolder();
    // An empty folder would be a prefix of every path, so it is refused first. The folder's
    // closing "/" keeps a sibling such as "<folder>2/x" from matching.
    if (folder.empty() || !path.starts_with(folder)) {
        return "";
    }
    const std::string name = path.substr(folder.size());
    return platform::IsPlainName(name) ? name : "";
}

bool IsOutputFolderOrAbove(const std::string& path) {
    const std::string folder = OutputFolder();
    const std::string wanted = platform::WithoutTrailingSeparators(path);
    if (folder.empty() || wanted.empty() || wanted.front() != '/') {
        return false;
    }
    const std::string own = platform::WithoutTrailingSeparators(folder);
    // Past the equality test a matching prefix is shorter than own, so the index is in range. For
    // own "/a/data/N", "/a/data" passes because "/" follows it, while "/a/da" fails on "t". The
    // root needs its own case, as no second slash follows it.
    return own == wanted ||
           (own.starts_with(wanted) && (wanted == "/" || own[wanted.size()] == '/'));
}

bool MakeOutputFolder() {
    const std::string folder = platform::WithoutTrailingSeparators(OutputFolder());
    if (folder.empty()) {
        return false;
    }
    // Starting at 1 skips the leading slash: "/a/b/c" makes "/a", then "/a/b", and the last level
    // follows the loop.
    for (size_t slash = folder.find('/', 1); slash != std::string::npos;
         slash = folder.find('/', slash + 1)) {
        ::mkdir(folder.substr(0, slash).c_str(), 0700);  // an existing level is fine
    }
    ::mkdir(folder.c_str(), 0700);
    return platform::IsFolder(folder);
}

void RememberMadeCopy(const std::string& name) {
    std::lock_guard lock(madeMutex);
    MadeCopies().insert(name);
}

void ForgetMadeCopy(const std::string& name) {
    std::lock_guard lock(madeMutex);
    MadeCopies().erase(name);
}

void RemoveMadeCopies() {
    const std::string folder = OutputFolder();
    const platform::UniqueFd fd =
        folder.empty() ? platform::UniqueFd() : platform::OpenFolder(folder);
    const auto names =
        fd.IsOpen() ? platform::ListFolder(fd.Get(), platform::NameOrder::kAsListed) : std::nullopt;
    for (const std::string& name : names.value_or(std::vector<std::string>{})) {
        if (IsMadeCopy(name) || IsMarkedHidden(fd.Get(), name.c_str())) {
            // best effort: a copy that stays is removed by the next start
            if (::unlinkat(fd.Get(), name.c_str(), 0) == 0) {
                // Forgotten only once the file is gone, so a failed removal can be tried again.
                // IsMadeCopy has already released madeMutex, which cannot be locked twice by one
                // thread.
                ForgetMadeCopy(name);
            }
        }
    }
}

}  // namespace mendora::shell
