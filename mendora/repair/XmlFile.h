// XmlFile.h -- write a bookkeeping part, checked, where it belongs
#pragma once

#include <tinyxml2.h>

#include <string>

namespace mendora {

// The document printed in tinyxml2's default form (declaration and each
// element on a line of their own, children indented by four spaces, empty
// elements closed with "/>", attributes in the order set).
std::string PrintXml(const tinyxml2::XMLDocument& doc);

// Removes whatever is at `path`: a file, a link (never what it points to) or a
// folder with everything in it. True when nothing is there afterwards; else
// false with the reason in *err.
bool RemoveInTheWay(const std::string& path, std::string* err);

// How the fresh file takes the place of what is at the part's path.
enum class ReplaceBy {
    // Renamed over it (a folder is removed first): what was there stays until
    // the new part is in place.
    kRenamingOver,
    // The old file removed, then the fresh one renamed: ext4 writes a file
    // renamed over another out to disk at once, and hundreds of rewritten
    // content parts would then cost seconds of waiting on the disk.
    kRemovingFirst,
};

// The bounds the text of a part must keep to before it is written: a
// bookkeeping part the strict check's (StrictXml.h); any other part the
// namespace-aware check's with a content part's size (a document may hold
// millions of elements).
enum class PartBounds { kBookkeeping, kContent };

// Writes `text` as the part at `path`, replacing whatever is there (a file or
// a link itself, or a folder with its contents; see RemoveInTheWay). The text
// must pass the check of `bounds` first, and it is written to a fresh file
// beside `path` and read back before it takes the place of what was at `path`
// (see ReplaceBy). False, with the reason in *err, when any step fails; what
// was at `path` then stays, unless it was a folder standing in the way.
bool WritePart(const std::string& path, const std::string& text, std::string* err,
               ReplaceBy how = ReplaceBy::kRenamingOver,
               PartBounds bounds = PartBounds::kBookkeeping);

}  // namespace mendora
