// PartTarget.h -- the part a relationship's target names, and a target that names a part
#pragma once

#include <string>
#include <string_view>

namespace mendora {

// The part that `target` (a relationship's Target, internal) names, relative
// to the package root: a leading "/" starts at the root, anything else at
// `sourceFolder` (the folder of the relationships' source part, "" or ending
// in "/"); the fragment is dropped, percent escapes decoded, "." and ".."
// resolved (".." above the root stays at the root). Empty when `target` is
// an absolute URI or names no part.
std::string ResolvePartTarget(std::string_view sourceFolder, std::string_view target);

// True when `target`, an internal relationship's Target, can never name a part
// of the package: empty, the root ("/"), a folder (ending in "/"), a URI
// (a scheme before any "/": "file:///x", "HTTP://x", "mailto:x"), a path that
// resolves to nothing, or a bookkeeping part (`[Content_Types].xml`, a
// relationships part). A fragment alone names the source part itself: false.
bool TargetNamesNoPart(std::string_view sourceFolder, std::string_view target);

// An absolute target for the part `name`: "/" and the name, with every byte
// that may not stand in a URI path percent-encoded.
std::string TargetForPart(std::string_view name);

// The relationships part of the part `name`: "ppt/presentation.xml" has
// "ppt/_rels/presentation.xml.rels".
std::string RelationshipsPartOf(std::string_view name);

}  // namespace mendora
