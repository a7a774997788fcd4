// MainPartParts.h -- what the rebuilders of a lost main part share
#pragma once

#include <tinyxml2.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "COfficeFile.h"

namespace mendora {

// A listed part named <folder><stem><digits>.xml, e.g. "ppt/slides/slide12.xml",
// or another ".xml" part of the folder.
struct NumberedPart {
    uint64_t number;
    std::string name;  // as stored, relative to the workspace (UTF-8)
    bool numbered;     // its name carries a usable number
};

// The regular files in file.partList named `folder` + `stem` + up to nine
// digits + ".xml", compared without ASCII letter case, ordered by their
// number (sheet10 after sheet2); then every other ".xml" file directly in
// `folder`, whose name carries no usable number ("slideX.xml",
// "slide99999999999999999999.xml", "data.xml"), in byte order: a part that
// survived is listed, whatever its name. Of two names that differ only in
// case, the first listed is kept, since a reader takes them for one part.
std::vector<NumberedPart> NumberedParts(const COfficeFile& file, std::string_view folder,
                                        std::string_view stem);

// Notes in the outcome that each part of `parts` without a usable number is
// to be typed as `folder` + `stem` + "1.xml" is: the content types rebuilt
// for the package then type it as what the rebuilt main part lists it as.
void TypeUnnumberedLikeTheirSiblings(COfficeFile& file, const std::vector<NumberedPart>& parts,
                                     std::string_view folder, std::string_view stem);

// True when the first 4 KiB of the part at `path` name `namespaceUri`: how a
// surviving part tells whether the package is Strict Open XML.
bool HeadNames(const std::string& path, std::string_view namespaceUri);

// An element's name without its prefix ("p:sldSz" -> "sldSz"): surviving parts
// are read whatever prefixes their writer chose.
std::string_view LocalName(const tinyxml2::XMLElement* e);

// The first child of `parent` (which may be null) whose local name is `local`,
// or null.
const tinyxml2::XMLElement* Child(const tinyxml2::XMLElement* parent, std::string_view local);

struct Relationship {
    std::string id;
    std::string type;
    std::string target;
};

// The text of a relationships part holding `rels`.
std::string RelationshipsText(const std::vector<Relationship>& rels);

// `name` (a stored part name) as a target relative to the main part's folder
// `folder` ("xl/"); an absolute target when the folder is spelled otherwise.
std::string TargetFrom(std::string_view folder, const std::string& name);

// Writes the rebuilt main part and its relationships part (relationships
// first, so that a main part on disk always has them), each checked by the
// strict XML check and renamed into place, and adds both to file.partList.
// False with the reason in *err when either cannot be written.
bool WriteRebuiltPair(COfficeFile& file, const std::string& mainName, const std::string& mainText,
                      const std::string& relsName, const std::string& relsText, std::string* err);

enum class RebuildOutcome { kRebuilt, kNothingToList, kFailed };

}  // namespace mendora
