// PackageCheck.h -- test-load the bookkeeping parts and repair each one that needs it
#pragma once

#include <string>

#include "COfficeFile.h"

namespace mendora {

// The checks every repairer runs: the relationships part first, because the
// content types do not depend on it while a reader needs both.
template <typename Repairer>
int CheckBookkeepingParts(Repairer& repairer) {
    repairer.CheckPart(repairer.workDir + u"_rels/.rels");
    repairer.CheckPart(repairer.workDir + u"[Content_Types].xml");
    return 0;
}

// The steps of CheckPart for `path`, one of the two bookkeeping parts. A part
// that is not well-formed XML (missing, empty, cut off) is deleted and rebuilt.
// A well-formed `_rels/.rels` keeps every relationship except those whose
// internal target is not in the workspace; it is rewritten only when one is
// removed. A well-formed `[Content_Types].xml` stays as it is. Returns false.
bool CheckPartSteps(COfficeFile& repairer, const std::u16string& path);

// Removes from the well-formed relationships part at `path` every relationship
// whose internal target is not a usable part in `workDir` (see IsUsablePart);
// the main document relationship needs only its part to be there. True when
// the file changed.
bool PruneRootRelationships(const std::string& path, const std::string& workDir);

// True when the file at `path` exists and is well-formed XML.
bool IsWellFormedXml(const std::string& path);

// A part a package relationship may point at: a regular file, and for an XML
// part, well-formed. A document-properties part cut off by the damage (and
// padded with zeros by the salvage) makes readers refuse the whole package
// when a relationship leads them to it; without the relationship it is an
// unused part.
bool IsUsablePart(const std::string& path);

}  // namespace mendora
