// ProfileRows.h -- content types shared by several part tables
//
// The media types that ECMA-376 and the Office extensions define, as real
// packages carry them; spelled once here so that the tables agree.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

#include "FormatProfile.h"

namespace mendora::profile_rows {

// Spells out media types as compile-time string views, pairs many of them with part-name fragments
// in a shared run of rows, and offers a way to join such runs into one table. Rows refer to the
// constants, so a change to one string reaches the rows that use it. Joining keeps the order of
// runs and of the rows inside them, which matters where one fragment is contained in another.
constexpr std::string_view kPresentationMain =
    "application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml";
// The macro-enabled types sit in the vnd.ms- trees and do not extend the plain names, so one
// cannot be made from the other by adding a suffix.
constexpr std::string_view kPresentationMacroMain =
    "application/vnd.ms-powerpoint.presentation.macroEnabled.main+xml";
// Despite "sheet.main", this is the type of the workbook part; a single worksheet has a type of
// its own.
constexpr std::string_view kWorkbookMain =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
constexpr std::string_view kWorkbookMacroMain =
    "application/vnd.ms-excel.sheet.macroEnabled.main+xml";
constexpr std::string_view kDocumentMain =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
constexpr std::string_view kDocumentMacroMain =
    "application/vnd.ms-word.document.macroEnabled.main+xml";

constexpr std::string_view kTheme = "application/vnd.openxmlformats-officedocument.theme+xml";
constexpr std::string_view kThemeOverride =
    "application/vnd.openxmlformats-officedocument.themeOverride+xml";
constexpr std::string_view kExtendedProperties =
    "application/vnd.openxmlformats-officedocument.extended-properties+xml";
// Core properties belong to the packaging standard, hence "openxmlformats-package" where the
// extended and custom properties have "openxmlformats-officedocument".
constexpr std::string_view kCoreProperties =
    "application/vnd.openxmlformats-package.core-properties+xml";
constexpr std::string_view kCustomProperties =
    "application/vnd.openxmlformats-officedocument.custom-properties+xml";
// For the itemProps parts under customXml. The document's own custom.xml takes kCustomProperties
// instead.
constexpr std::string_view kCustomXmlProperties =
    "application/vnd.openxmlformats-officedocument.customXmlProperties+xml";
// The type of a worksheet's drawing part. It reads "drawing+xml", without the "drawingml" segment
// that the chart and diagram types carry.
constexpr std::string_view kDrawing = "application/vnd.openxmlformats-officedocument.drawing+xml";
constexpr std::string_view kChartShapes =
    "application/vnd.openxmlformats-officedocument.drawingml.chartshapes+xml";
constexpr std::string_view kChart =
    "application/vnd.openxmlformats-officedocument.drawingml.chart+xml";
// Its row stands before the kChart row in kWorkbookPartRun. The fragment "/xl/charts/chart" also
// occurs in "/xl/charts/chartEx1.xml", so a search that stops at the first match needs the longer
// fragment first.
constexpr std::string_view kChartEx = "application/vnd.ms-office.chartex+xml";
constexpr std::string_view kChartStyle = "application/vnd.ms-office.chartstyle+xml";
constexpr std::string_view kChartColorStyle = "application/vnd.ms-office.chartcolorstyle+xml";
constexpr std::string_view kDiagramLayout =
    "application/vnd.openxmlformats-officedocument.drawingml.diagramLayout+xml";
// The parts of this type are named quickStyle, not style, as the row in kWorkbookPartRun shows.
constexpr std::string_view kDiagramStyle =
    "application/vnd.openxmlformats-officedocument.drawingml.diagramStyle+xml";
constexpr std::string_view kDiagramData =
    "application/vnd.openxmlformats-officedocument.drawingml.diagramData+xml";
constexpr std::string_view kDiagramColors =
    "application/vnd.openxmlformats-officedocument.drawingml.diagramColors+xml";
// Unlike the four diagram types above, this one comes from the vnd.ms-office tree.
constexpr std::string_view kDiagramDrawing =
    "application/vnd.ms-office.drawingml.diagramDrawing+xml";
constexpr std::string_view kActiveXXml = "application/vnd.ms-office.activeX+xml";
// Differs from kActiveXXml only by the missing "+xml" and is a prefix of it, so the two must be
// compared whole.
constexpr std::string_view kActiveXBinary = "application/vnd.ms-office.activeX";
// OLE objects and VBA projects are binary, so neither type has the "+xml" ending.
constexpr std::string_view kOleObject = "application/vnd.openxmlformats-officedocument.oleObject";
constexpr std::string_view kVbaProject = "application/vnd.ms-office.vbaProject";
constexpr std::string_view kInk = "application/inkml+xml";
constexpr std::string_view kClassificationLabels =
    "application/vnd.ms-office.classificationlabels+xml";
constexpr std::string_view kXmlSignature =
    "application/vnd.openxmlformats-package.digital-signature-xmlsignature+xml";

// Names containing one of these are typed by extension, in presentations and
// workbooks alike.
constexpr std::u16string_view kExtensionKeywords[] = {u"media", u"embeddings",      u"activeX",
                                                      u".rels", u"printerSettings", u".vml"};

// The workbook part names that the presentation table carries as well, in the
// same order: charts and SmartArt of a presentation bring workbook parts along.
// clang-format off
constexpr auto kWorkbookPartRun = std::to_array<PartTypeRow>({
    {u"styles.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"},
    {u"app.xml", kExtendedProperties},
    {u"core.xml", kCoreProperties},
    {u"custom.xml", kCustomProperties},
    {u"theme1.xml", kTheme},
    {u"/xl/sharedStrings", "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"},
    {u"/xl/pivotTables/pivotTable", "application/vnd.openxmlformats-officedocument.spreadsheetml.pivotTable+xml"},
    {u"/xl/pivotCache/pivotCacheDefinition", "application/vnd.openxmlformats-officedocument.spreadsheetml.pivotCacheDefinition+xml"},
    {u"/xl/pivotCache/pivotCacheRecords", "application/vnd.openxmlformats-officedocument.spreadsheetml.pivotCacheRecords+xml"},
    {u"/xl/tables/table", "application/vnd.openxmlformats-officedocument.spreadsheetml.table+xml"},
    {u"/xl/drawings/drawing", kDrawing},
    {u"/xl/diagrams/layout", kDiagramLayout},
    {u"/xl/diagrams/quickStyle", kDiagramStyle},
    {u"/xl/diagrams/data", kDiagramData},
    {u"/xl/diagrams/colors", kDiagramColors},
    {u"/xl/charts/chartEx", kChartEx},
    {u"/xl/charts/chart", kChart},
    {u"/xl/charts/style", kChartStyle},
    {u"/xl/charts/colors", kChartColorStyle},
    {u"/customXml/itemProps", kCustomXmlProperties},
    {u"/xl/calcChain", "application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml"},
    {u"/xl/queryTables/queryTable", "application/vnd.openxmlformats-officedocument.spreadsheetml.queryTable+xml"},
    {u"/xl/connections", "application/vnd.openxmlformats-officedocument.spreadsheetml.connections+xml"},
    {u"/xl/diagrams/drawing", kDiagramDrawing},
    {u"/xl/externalLinks/externalLink", "application/vnd.openxmlformats-officedocument.spreadsheetml.externalLink+xml"},
    {u"/xl/comments", "application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml"},
});
// clang-format on

// Tables are built from runs of rows; one run can serve several tables.
template <typename T, size_t... N>
constexpr std::array<T, (N + ...)> Concat(const std::array<T, N>&... runs) {
    // Elements are value-initialised and then overwritten, so T must be default-constructible and
    // assignable in a constant expression. The size is the sum of the run lengths, and at least
    // one run is required.
    std::array<T, (N + ...)> table{};
    // The fold runs from left to right, and std::copy returns the place where the next run begins:
    // runs of 2 and 3 rows fill indexes 0 to 1 and then 2 to 4.
    auto out = table.begin();
    ((out = std::copy(runs.begin(), runs.end(), out)), ...);
    return table;
}

}  // namespace mendora::profile_rows
