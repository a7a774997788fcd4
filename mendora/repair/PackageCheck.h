// PackageCheck.h -- test-load the bookkeeping parts and repair each one that needs it
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "COfficeFile.h"
#include "MainPart.h"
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
    RepairOutcome& outcome = repairer.outcome;
    outcome = {};
    outcome.salvage = ReadSalvageRecord(repairer.workDir);
    outcome.contentParts = MendContentParts(repairer);
    outcome.mainPartName = FindMainPart(repairer);
    RebuildLostMainPart(repairer);
    TypeMainPartAsMain(repairer);
    // Relationships to parts that are not there are dropped only when the
    // damage reached the package: one salvaged whole keeps the dangling
    // relationships its writer left (Target="NULL", a part never written),
    // which readers open, so a sound package comes out byte for byte. A cut
    // anywhere (its end missing, an entry the directory lists not found, an
    // entry cut or not written) is damage.
    const ContentPartsOutcome& content = outcome.contentParts;
    if (outcome.salvage.Damaged() || !content.mended.empty() || !content.leftOut.empty()) {
        outcome.partRelationships = PrunePartRelationships(repairer);
        LoseMainPartWithoutSheets(repairer);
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

// What pruning the package's relationships part found to remove.
struct RootRelationshipsPrune {
    // The part without every relationship whose internal target is not a
    // usable part of the workspace (see IsUsablePart; names compared as
    // PartIndex does) or can be no part at all (TargetNamesNoPart); the main
    // document relationship needs only its part to be there. Nullopt when
    // nothing is to be removed, the part cannot be loaded, or it must be
    // rebuilt.
    std::optional<std::string> text;
    // The main document relationship leads nowhere: the part must be written
    // afresh, naming the main part the repair found or rebuilt.
    bool rebuild = false;
    std::vector<std::string> missing;  // the parts the removed relationships named
};

RootRelationshipsPrune PruneRootRelationships(const std::string& path, const COfficeFile& file);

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
