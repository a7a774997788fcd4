// RebuildMainPart.h -- rebuild a lost main part from the parts it lists, or say it is lost
#pragma once

#include "COfficeFile.h"

namespace mendora {

// Run after the scan, before the bookkeeping parts are checked. When the main
// part (file.outcome.mainPartName, found by FindMainPart when empty) is there,
// reports kKept and changes nothing. When it is lost:
//   - a workbook is rebuilt from the surviving sheets, a presentation from
//     the surviving slides and masters (WorkbookRebuild.h, PresentationRebuild.h),
//     written with its relationships part under the format's usual name
//     (then the outcome's mainPartName) and added to partList: kRebuilt;
//   - a document, or a workbook or presentation with nothing left to list,
//     cannot be rebuilt: kFailed, and the outcome's lostMainPart names the part.
void RebuildLostMainPart(COfficeFile& file);

// Run after the relationships are pruned: a workbook whose every sheet went
// with its relationship lists none, which no reader opens (the schema wants
// one): its main part is reported lost as when no sheet survived to rebuild
// it from (kFailed, lostMainPart).
void LoseMainPartWithoutSheets(COfficeFile& file);

}  // namespace mendora
