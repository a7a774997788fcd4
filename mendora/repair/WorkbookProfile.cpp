// WorkbookProfile.cpp -- content types of the parts of a workbook package
#include "FormatProfile.h"
#include "ProfileRows.h"

namespace mendora {
namespace {

using namespace profile_rows;

// clang-format off
constexpr auto kHead = std::to_array<PartTypeRow>({
    {u"workbook.xml", kWorkbookMain, kWorkbookMacroMain},
    {u"/xl/worksheets/sheet", "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"},
});
// clang-format on

// clang-format off
constexpr auto kTail = std::to_array<PartTypeRow>({
    {u"/xl/ctrlProps/ctrlProp", "application/vnd.ms-excel.controlproperties+xml"},
    {u"/xl/chartsheets/sheet", "application/vnd.openxmlformats-officedocument.spreadsheetml.chartsheet+xml"},
    {u"/xl/dialogsheets/sheet", "application/vnd.openxmlformats-officedocument.spreadsheetml.dialogsheet+xml"},
    {u"/xl/theme/themeOverride", kThemeOverride},
    {u"/xl/theme/theme", kTheme},
    {u"/xl/persons/person", "application/vnd.ms-excel.person+xml"},
    {u"/xl/threadedComments/threadedComment", "application/vnd.ms-excel.threadedcomments+xml"},
    {u"/xl/metadata", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheetMetadata+xml"},
    {u"/xl/volatileDependencies", "application/vnd.openxmlformats-officedocument.spreadsheetml.volatileDependencies+xml"},
    {u"/xl/slicers/slicer", "application/vnd.ms-excel.slicer+xml"},
    {u"/xl/slicerCaches/slicerCache", "application/vnd.ms-excel.slicerCache+xml"},
    {u"/xl/timelines/timeline", "application/vnd.ms-excel.timeline+xml"},
    {u"/xl/timelineCaches/timelineCache", "application/vnd.ms-excel.timelineCache+xml"},
    {u"/xl/revisions/revisionHeaders", "application/vnd.openxmlformats-officedocument.spreadsheetml.revisionHeaders+xml"},
    {u"/xl/revisions/revisionLog", "application/vnd.openxmlformats-officedocument.spreadsheetml.revisionLog+xml"},
    {u"/xl/revisions/userNames", "application/vnd.openxmlformats-officedocument.spreadsheetml.userNames+xml"},
    {u"/xl/activeX/activeX", kActiveXXml},
    {u"/xl/ink/ink", kInk},
    {u"/docMetadata/LabelInfo", kClassificationLabels},
    {u"/_xmlsignatures/sig", kXmlSignature},
});
// clang-format on

constexpr auto kParts = Concat(kHead, kWorkbookPartRun, kTail);

// clang-format off
constexpr BinaryTypeRow kBinaries[] = {
    {u"activeX", kActiveXBinary},
    {u"printerSettings", "application/vnd.openxmlformats-officedocument.spreadsheetml.printerSettings"},
    {u"vbaProject", kVbaProject},
    {u"", kOleObject},
};
// clang-format on

constexpr FormatProfile kProfile{
    .name = "workbook",
    .format = PackageFormat::kWorkbook,
    .extensionKeywords = kExtensionKeywords,
    .partTable = kParts,
    .binaryTable = kBinaries,
    .unknownPartDiagnostic = "",
    .mainPart = u"xl/workbook.xml",
    .mainContentType = kWorkbookMain,
};

}  // namespace

// Hands out the one table set for workbooks. Its part table is joined from three runs in a fixed
// order: the main part and worksheets, the run kWorkbookPartRun, then the rest. Some row names are
// prefixes of others, such as "/xl/theme/theme" of "/xl/theme/themeOverride", and there the longer
// name stands first; keep that order when adding rows. In the binary table the row with the empty
// name stands last, after the named ones. The main part's row carries two content types,
// kWorkbookMain and kWorkbookMacroMain, while mainContentType names the first.
const FormatProfile& WorkbookProfile() {
    // The profile is a compile-time constant with static storage, so the reference stays valid for
    // the whole run, can be used even while other globals are being initialised, and refers to the
    // same object on every call.
    return kProfile;
}

}  // namespace mendora
