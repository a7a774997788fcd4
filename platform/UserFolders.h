// UserFolders.h -- the user's data folder and the program's output folder in it
#pragma once

#include <string>

namespace platform {

// $XDG_DATA_HOME when it is set and absolute (the XDG rules ignore a relative
// value), else $HOME/.local/share; no trailing "/".
std::string UserDataFolder(const char* dataHome, const std::string& home);

// The same from this process's environment.
std::string UserDataFolder();

// UserDataFolder(dataHome, home) + "/" + displayName + "/"; empty when
// displayName is not a plain name (Text.h), so a name from outside can never
// lead out of the data folder ("../../Documents").
std::string OutputFolderFor(const char* dataHome, const std::string& home,
                            const std::string& displayName);

// The same from this process's environment.
std::string OutputFolderFor(const std::string& displayName);

}  // namespace platform
