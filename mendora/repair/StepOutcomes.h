// StepOutcomes.h -- what the content-part steps of a repair did, kept for its recovery report
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace mendora {

// A part the repair took out of the package, and why (for the report).
struct LeftOutPart {
    std::u16string name;  // relative to the workspace
    std::string reason;
};

// What mending the content parts did, by part name (relative to the workspace).
struct ContentPartsOutcome {
    std::vector<std::u16string> mended;  // rewritten well-formed with what they held
    std::vector<LeftOutPart> leftOut;    // removed from the workspace and from partList
    // Mended parts decoded past a gap: the bytes of their text after it that they hold.
    std::map<std::u16string, uint64_t> placedPastGap;
};

// What dropping part relationships that lead nowhere did, by part name.
struct PartRelationshipsOutcome {
    std::vector<std::string> pruned;     // relationships parts that lost a relationship
    std::vector<std::string> repointed;  // ... or had a target pointed at a part's actual name
    std::vector<std::string> trimmed;    // parts whose references to removed ones were cut out
    std::vector<std::string> failed;     // what could not be rewritten, and why
    std::vector<std::string> missing;    // parts the removed relationships named, once each
    bool noSheetLeft = false;            // the workbook lost every sheet it listed
};

}  // namespace mendora
