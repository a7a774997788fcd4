// RebuildMainPart.cpp -- find the main part; rebuild it, or report it lost
#include "RebuildMainPart.h"

#include "MainPart.h"
#include "PartIndex.h"
#include "PartTarget.h"
#include "PresentationRebuild.h"
#include "PrunePartRelationships.h"
#include "WorkbookRebuild.h"
#include "platform/Files.h"
#include "platform/Utf16.h"

namespace mendora {
namespace {

RebuildOutcome Rebuild(COfficeFile& file, std::string* err) {
    const std::u16string_view main = file.Profile().mainPart;
    if (main == u"xl/workbook.xml") {
        return RebuildWorkbook(file, err);
    }
    if (main == u"ppt/presentation.xml") {
        return RebuildPresentation(file, err);
    }
    return RebuildOutcome::kNothingToList;  // a document's text lives in its main part alone
}

std::string WhatWasNeeded(std::u16string_view main) {
    if (main == u"xl/workbook.xml") {
        return "no sheet survived to rebuild it from";
    }
    if (main == u"ppt/presentation.xml") {
        return "no slide survived to rebuild it from";
    }
    return "the document's content cannot be rebuilt from its other parts";
}

}  // namespace

void RebuildLostMainPart(COfficeFile& file) {
    RepairOutcome& outcome = file.outcome;
    outcome.lostMainPart.clear();
    if (outcome.mainPartName.empty()) {
        outcome.mainPartName = FindMainPart(file);
    }
    if (PartIndex(file).Find(outcome.mainPartName)) {
        outcome.mainPart = {PartOutcome::kKept, {}};
        return;
    }
    const std::string lost = outcome.mainPartName;
    // The rebuild writes the main part's relationships afresh: what the old
    // ones named and the damage took is told before they go.
    std::vector<std::string> named = TargetsNotInPackage(file, RelationshipsPartOf(lost));
    std::string err;
    switch (Rebuild(file, &err)) {
        case RebuildOutcome::kRebuilt:
            outcome.missingWithMainPart = std::move(named);
            // Written under the format's usual name, which the packer packs
            // and the rebuilt package relationships name.
            outcome.mainPartName = platform::Utf16ToUtf8(file.Profile().mainPart);
            outcome.mainPart = {PartOutcome::kRebuilt, {}};
            return;
        case RebuildOutcome::kNothingToList:
            err = lost + " is lost: " + WhatWasNeeded(file.Profile().mainPart);
            break;
        case RebuildOutcome::kFailed:
            err = lost + " is lost and its rebuild cannot be written: " + err;
            break;
    }
    outcome.mainPart = {PartOutcome::kFailed, err};
    outcome.lostMainPart = lost;
}

void LoseMainPartWithoutSheets(COfficeFile& file) {
    RepairOutcome& outcome = file.outcome;
    if (!outcome.partRelationships.noSheetLeft || !outcome.lostMainPart.empty()) {
        return;
    }
    outcome.mainPart = {PartOutcome::kFailed,
                        outcome.mainPartName + " is lost: every sheet it listed is lost"};
    outcome.lostMainPart = outcome.mainPartName;
}

}  // namespace mendora
