// EntryName.h -- where a stored entry name may land under the destination folder
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plexarc {

// False for a name that could reach outside the destination folder: one that
// starts with a separator or has a component of two dots. Both "/" and "\" count
// as separators here, since a package written on Windows may use either.
bool IsContainedName(std::string_view name);

// APPNOTE 4.4.17: separators are forward slashes. Packages written by old
// Windows tools use backslashes, which readers of Office packages do not
// accept in part names; the entry is salvaged under the name meant.
std::string WithForwardSlashes(std::string name);

// A ZIP folder entry: its name ends with "/".
bool IsFolderEntryName(std::string_view name);

// The folders to create, in order, before the entry can be written: every
// "/"-separated prefix of the name that stands before its last component
// ("ppt/slides/slide1.xml" -> "ppt", "ppt/slides"). A folder entry's own name
// counts as such a prefix. Empty components are dropped.
std::vector<std::string> FoldersOnPath(std::string_view name);

}  // namespace plexarc
