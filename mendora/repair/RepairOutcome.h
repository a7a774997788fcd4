// RepairOutcome.h -- what the steps of one repair did, for the programs and the recovery report
#pragma once

#include <map>
#include <string>
#include <vector>

#include "SalvageNotes.h"
#include "StepOutcomes.h"

namespace mendora {

enum class PartOutcome { kUnchecked, kKept, kMended, kRebuilt, kFailed };

struct PartReport {
    PartOutcome outcome = PartOutcome::kUnchecked;
    std::string error;
};

// Each step of RepairPackage writes its own field; nothing is reported that
// did not happen on disk. Emptied when a repair starts.
struct RepairOutcome {
    // The salvage's record, read once for every step.
    SalvageRecord salvage;

    // The package's main part (the presentation, document or workbook): the
    // part its relationships or content types name, else the format's usual
    // name (stored name, UTF-8). `mainPart` says what became of it: kKept
    // when it is there, kRebuilt when it was lost and rebuilt from the parts
    // it lists, kFailed when it is lost and cannot be rebuilt (the reason in
    // `error`); `lostMainPart` then names it: the package is not a document a
    // reader can open, however much was salvaged.
    std::string mainPartName;
    PartReport mainPart;
    std::string lostMainPart;
    // Parts a rebuilt main part lists whose names the format's tables do not
    // type ("data.xml" among the worksheets), each with a sibling's name
    // ("xl/worksheets/sheet1.xml") whose type it takes.
    std::map<std::string, std::string> typedLike;
    // Parts that the relationships of a rebuilt main part's predecessor named
    // and the salvage did not find: missing, though no relationship is left
    // to name them.
    std::vector<std::string> missingWithMainPart;

    ContentPartsOutcome contentParts;
    PartRelationshipsOutcome partRelationships;

    // The two bookkeeping parts: kFailed when a part had to be rebuilt or
    // mended and could not be written (the reason in `error`).
    PartReport relationships;  // `_rels/.rels`
    PartReport contentTypes;   // `[Content_Types].xml`
};

}  // namespace mendora
