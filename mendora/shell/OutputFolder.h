// OutputFolder.h -- the folder of repaired copies: worked out here, never taken from a page
//
// The folder is ${XDG_DATA_HOME:-~/.local/share}/<display name>/, the display
// name being the version table's FileDescription. A page may name a file in it
// (by a plain name) or ask for the folder to be made or cleaned; it never
// names another folder. What the program removes there is what it made: the
// copies of this run (a list kept in memory) and the copies it marked hidden
// (the attribute word FileAttributes.h keeps), which an earlier run that was
// killed before its closing handler may have left.
//
// Called on the user-interface thread, except where a function says otherwise.
#pragma once

#include <string>

namespace mendora::shell {

// The folder, ending in "/"; empty when the display name is not a plain name.
std::string OutputFolder();

// The path of `name` in the output folder when `path` is exactly that (a plain
// name right inside the folder), else empty.
std::string OutputFileName(const std::string& path);

// True when `path` (trailing "/" ignored) is the output folder or a folder
// above it: the only folders CreateFolderDir makes.
bool IsOutputFolderOrAbove(const std::string& path);

// Makes the output folder and each missing folder above it (mode 0700).
// False when it is not there afterwards.
bool MakeOutputFolder();

// The list of this run's copies. Any thread.
void RememberMadeCopy(const std::string& name);
void ForgetMadeCopy(const std::string& name);

// Removes, through a descriptor on the folder (unlinkat, no link followed), the
// copies of this run and every regular file marked hidden; nothing else: not a
// file the user put there, not a folder, not what a link points to.
void RemoveMadeCopies();

}  // namespace mendora::shell
