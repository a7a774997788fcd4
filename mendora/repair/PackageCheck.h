// PackageCheck.h -- test-load the bookkeeping parts and repair each one that needs it
#pragma once

#include <optional>
#include <string>

#include "COfficeFile.h"
#include "MendContentParts.h"
#include "PrunePartRelationships.h"
#include "RebuildMainPart.h"

namespace mendora {

// The checks every repairer runs: the content parts and a lost main part first,
// so that both bookkeeping parts see them as packed; then the relationships part, because
// the content types do not depend on it while a reader needs both.
template <typename Repairer>
int CheckBookkeepingParts(Repairer& repairer) {
    // The content parts first (mended, or left out when nothing of them is
    // XML), then a lost main part rebuilt from what remains, then relationships
    // to parts that are gone dropped: the checks below keep or drop package
    // relationships and give types by the parts as they will be packed.
    repairer.partRelationships = {};
    repairer.contentParts = MendContentParts(repairer);
    const ContentPartsOutcome& content = repairer.contentParts;
    RebuildLostMainPart(repairer);
    // Relationships to parts that are not there are dropped only when the
    // damage reached the parts: a package salvaged whole keeps the dangling
    // relationships its writer left (Target="NULL", a part never written),
    // which readers open, so a sound package comes out byte for byte.
    if (!content.mended.empty() || !content.leftOut.empty() || !content.salvageNotes.empty()) {
        repairer.partRelationships = PrunePartRelationships(repairer);
    }
    repairer.CheckPart(repairer.workDir + u"_rels/.rels");
    repairer.CheckPart(repairer.workDir + u"[Content_Types].xml");
    return 0;
}

// The steps of CheckPart for `path`, which must name one of the two
// bookkeeping parts inside repairer.workDir (anything else is left alone). A
// part that is not well-formed by the strict check (missing, empty, cut off,
// too big, a folder or a link where the file should be) is rebuilt, and what
// stands in its way removed. A well-formed `_rels/.rels` keeps every
// relationship except those whose internal target is not a usable part; it is
// rewritten only when one is removed, and rebuilt instead when the mended text
// would not pass the check. A well-formed `[Content_Types].xml` stays as it
// is. The outcome goes to the repairer's report for the part. Returns false.
bool CheckPartSteps(COfficeFile& repairer, const std::u16string& path);

// The well-formed relationships part at `path` without every relationship
// whose internal target is not a usable part of `file`'s workspace (see
// IsUsablePart; names compared as PartIndex does); the main document
// relationship needs only its part to be there. Nullopt when nothing is to be
// removed or the part cannot be loaded.
std::optional<std::string> PrunedRootRelationships(const std::string& path,
                                                   const COfficeFile& file);

// True when the file at `path` is a regular file (not a link) and passes the
// strict XML check of StrictXml.h.
bool IsWellFormedXml(const std::string& path);

// A part a package relationship may point at: a regular file, and for an XML
// part, well-formed (by the strict check, prefixes aside: only whether the
// part is whole is at stake here). A document-properties part cut off by the damage (and
// padded with zeros by the salvage) makes readers refuse the whole package
// when a relationship leads them to it; without the relationship it is an
// unused part.
bool IsUsablePart(const std::string& path);

}  // namespace mendora
