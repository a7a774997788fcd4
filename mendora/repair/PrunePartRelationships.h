// PrunePartRelationships.h -- part relationships that lead nowhere go, case-only mismatches are
// fixed
#pragma once

#include <string>
#include <vector>

#include "COfficeFile.h"
#include "StepOutcomes.h"

namespace mendora {

// For every well-formed part-level relationships part ("<folder>/_rels/<part>.rels";
// the package's own `_rels/.rels` has its own check): each internal
// relationship whose target part is not in the workspace is removed, and one
// whose target matches a part only when ASCII case is ignored gets the part's
// actual name as an absolute target. External relationships are never
// touched. Targets resolve against the source part's folder ("../", a leading
// "/", percent escapes); a target no part can bear (TargetNamesNoPart) goes as
// one to a lost part does. The references to the ids removed are then cut out
// of the source part, whatever part it is (RemoveReferences). Each rewritten
// part passes the namespace-aware check and replaces the original through a
// fresh file and a rename.
PartRelationshipsOutcome PrunePartRelationships(const COfficeFile& file);

// The parts that the internal relationships of the relationships part `name`
// name and the workspace lacks, once each; nothing is written. For a
// relationships part about to be replaced (a lost main part's, when the main
// part is rebuilt), so that what it named is still reported missing.
std::vector<std::string> TargetsNotInPackage(const COfficeFile& file, const std::string& name);

}  // namespace mendora
