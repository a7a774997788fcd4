// StepOutcomes.h -- what the content-part steps of a repair did, kept for its recovery report
#pragma once

#include <string>
#include <vector>

#include "SalvageNotes.h"

namespace mendora {

// What mending the content parts did, by part name (relative to the workspace).
struct ContentPartsOutcome {
    std::vector<std::u16string> mended;   // rewritten well-formed with what they held
    std::vector<std::u16string> leftOut;  // removed from the workspace and from partList
    // The salvage's record, read once here for every step after this one.
    std::unordered_map<std::u16string, SalvageNote> salvageNotes;
};

// What dropping part relationships that lead nowhere did, by part name.
struct PartRelationshipsOutcome {
    std::vector<std::string> pruned;     // relationships parts that lost a relationship
    std::vector<std::string> repointed;  // ... or had a target pointed at a part's actual name
    std::vector<std::string> trimmed;    // main parts whose lists lost an item
    std::vector<std::string> failed;     // what could not be rewritten, and why
    std::vector<std::string> missing;    // parts the removed relationships named, once each
};

}  // namespace mendora
