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
// "/", percent escapes). The ids removed are then taken out of the source
// part's lists (TrimRelationshipLists) when it is a presentation.xml or a
// workbook.xml. Each rewritten part passes the strict
// check and replaces the original through a fresh file and a rename.
PartRelationshipsOutcome PrunePartRelationships(const COfficeFile& file);

}  // namespace mendora
