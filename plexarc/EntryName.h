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

// The folders to create, outermost first, before the entry can be written: the
// "/"-separated components of the name before its last one, each inside the one
// before it ("ppt/slides/slide1.xml" -> "ppt", "slides"). A folder entry's own
// name counts as such a component. Empty components are dropped. The views point
// into `name`, so a name of thousands of components costs no more than its size.
std::vector<std::string_view> FoldersOnPath(std::string_view name);

}  // namespace plexarc
