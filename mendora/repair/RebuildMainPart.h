// RebuildMainPart.h -- rebuild a lost main part from the parts it lists, or say it is lost
#pragma once

#include "COfficeFile.h"

namespace mendora {

// Run after the scan, before the bookkeeping parts are checked. When the main
// part (the profile's usual name in any letter case, or a part the profile
// types as the main part) is there, reports kKept and changes nothing. When
// it is lost:
//   - a workbook is rebuilt from the surviving sheets, a presentation from
//     the surviving slides and masters (WorkbookRebuild.h, PresentationRebuild.h),
//     written with its relationships part and added to partList: kRebuilt;
//   - a document, or a workbook or presentation with nothing left to list,
//     cannot be rebuilt: kFailed, and file.lostMainPart names the part.
void RebuildLostMainPart(COfficeFile& file);

}  // namespace mendora
