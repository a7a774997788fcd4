// WorkbookRebuild.h -- rebuild a lost xl/workbook.xml from the surviving sheets
#pragma once

#include <string>

#include "MainPartParts.h"

namespace mendora {

// Writes xl/workbook.xml and xl/_rels/workbook.xml.rels listing the surviving
// worksheets, then chartsheets and dialog sheets, each kind in the order of
// its numbers, with relationships to the styles, shared strings, theme and VBA
// project when they are there. The sheets are named as a surviving
// docProps/app.xml names them when it names exactly as many of that kind,
// validly and without repeats; else Sheet1, Sheet2, ... (Chart1, Dialog1, ...).
// Strict Open XML namespaces when the first sheet uses them.
RebuildOutcome RebuildWorkbook(COfficeFile& file, std::string* err);

}  // namespace mendora
