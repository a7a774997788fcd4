// UserFolders.cpp -- the user's data folder and the program's output folder in it
#include "UserFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "Text.h"

namespace platform {
namespace {

// Builds folder paths as text from XDG_DATA_HOME and the home folder, creating nothing. The
// overloads with parameters hold the rules; those without feed them the environment. An empty HOME
// counts as unset: the password entry of the effective user is asked next, then "/" serves.
std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') {
        return home;
    }
    const passwd* entry = ::getpwuid(::geteuid());
    return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "/";
}

}  // namespace

std::string UserDataFolder(const char* dataHome, const std::string& home) {
    // A null, empty or relative value falls through to the home folder.
    return WithoutTrailingSeparators((dataHome && dataHome[0] == '/') ? std::string(dataHome)
                                                                      : home + "/.local/share");
}

std::string UserDataFolder() {
    return UserDataFolder(std::getenv("XDG_DATA_HOME"), HomeFolder());
}

std::string OutputFolderFor(const char* dataHome, const std::string& home,
                            const std::string& displayName) {
    // Checked before joining; callers must treat the empty result as a refusal.
    if (!IsPlainName(displayName)) {
        return "";
    }
    return UserDataFolder(dataHome, home) + "/" + displayName + "/";
}

std::string OutputFolderFor(const std::string& displayName) {
    return OutputFolderFor(std::getenv("XDG_DATA_HOME"), HomeFolder(), displayName);
}

}  // namespace platform
