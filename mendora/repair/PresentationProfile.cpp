// PresentationProfile.cpp -- content types of the parts of a presentation package
#include "FormatProfile.h"
#include "ProfileRows.h"

namespace mendora {
namespace {

using namespace profile_rows;

// The parts of a presentation at their usual places, then the workbook part
// names that charts and embedded sheets bring along, then the parts that real
// presentations carry beyond those. Specific fragments stand before general
// ones: a theme override is not a theme, a chartEx is not a chart.
// clang-format off
constexpr auto kHead = std::to_array<PartTypeRow>({
    {u"/ppt/presentation", kPresentationMain, kPresentationMacroMain},
    {u"/ppt/presProps", "application/vnd.openxmlformats-officedocument.presentationml.presProps+xml"},
    {u"/ppt/tableStyles", "application/vnd.openxmlformats-officedocument.presentationml.tableStyles+xml"},
    {u"/ppt/viewProps", "application/vnd.openxmlformats-officedocument.presentationml.viewProps+xml"},
    {u"/ppt/slideLayouts/slideLayout", "application/vnd.openxmlformats-officedocument.presentationml.slideLayout+xml"},
    {u"/ppt/slideMasters/slideMaster", "application/vnd.openxmlformats-officedocument.presentationml.slideMaster+xml"},
    {u"/ppt/slides/slide", "application/vnd.openxmlformats-officedocument.presentationml.slide+xml"},
    {u"/ppt/theme/themeOverride", kThemeOverride},
    {u"/ppt/theme/theme", kTheme},
});
// clang-format on

// clang-format off
constexpr auto kTail = std::to_array<PartTypeRow>({
    {u"/ppt/notesMasters/notesMaster", "application/vnd.openxmlformats-officedocument.presentationml.notesMaster+xml"},
    {u"/ppt/notesSlides/notesSlide", "application/vnd.openxmlformats-officedocument.presentationml.notesSlide+xml"},
    {u"/ppt/handoutMasters/handoutMaster", "application/vnd.openxmlformats-officedocument.presentationml.handoutMaster+xml"},
    {u"/ppt/commentAuthors", "application/vnd.openxmlformats-officedocument.presentationml.commentAuthors+xml"},
    {u"/ppt/comments/modernComment", "application/vnd.ms-powerpoint.comments+xml"},
    {u"/ppt/comments/comment", "application/vnd.openxmlformats-officedocument.presentationml.comments+xml"},
    {u"/ppt/authors", "application/vnd.ms-powerpoint.authors+xml"},
    {u"/ppt/tags/tag", "application/vnd.openxmlformats-officedocument.presentationml.tags+xml"},
    {u"/ppt/charts/chartEx", kChartEx},
    {u"/ppt/charts/chart", kChart},
    {u"/ppt/charts/style", kChartStyle},
    {u"/ppt/charts/colors", kChartColorStyle},
    {u"/ppt/diagrams/layout", kDiagramLayout},
    {u"/ppt/diagrams/quickStyle", kDiagramStyle},
    {u"/ppt/diagrams/data", kDiagramData},
    {u"/ppt/diagrams/colors", kDiagramColors},
    {u"/ppt/diagrams/drawing", kDiagramDrawing},
    {u"/ppt/drawings/drawing", kChartShapes},
    {u"/ppt/activeX/activeX", kActiveXXml},
    {u"/ppt/revisionInfo", "application/vnd.ms-powerpoint.revisioninfo+xml"},
    {u"/ppt/changesInfos/changesInfo", "application/vnd.ms-powerpoint.changesinfo+xml"},
    {u"/ppt/slideUpdateInfo/slideUpdateInfo", "application/vnd.openxmlformats-officedocument.presentationml.slideUpdateInfo+xml"},
    {u"/ppt/ink/ink", kInk},
    {u"/docMetadata/LabelInfo", kClassificationLabels},
    {u"/_xmlsignatures/sig", kXmlSignature},
});
// clang-format on

constexpr auto kParts = Concat(kHead, kWorkbookPartRun, kTail);

// clang-format off
constexpr BinaryTypeRow kBinaries[] = {
    {u"activeX", kActiveXBinary},
    {u"printerSettings", "application/vnd.openxmlformats-officedocument.presentationml.printerSettings"},
    {u"vbaProject", kVbaProject},
    {u"legacyDiagramText", "application/vnd.ms-office.legacyDiagramText"},
    {u"legacyDocTextInfo", "application/vnd.ms-office.legacyDocTextInfo"},
    {u"", kOleObject},
};
// clang-format on

constexpr FormatProfile kProfile{
    .name = "presentation",
    .format = PackageFormat::kPresentation,
    .extensionKeywords = kExtensionKeywords,
    .partTable = kParts,
    .binaryTable = kBinaries,
    .unknownPartDiagnostic = "unknow partname",
    .mainPart = u"ppt/presentation.xml",
    .mainContentType = kPresentationMain,
};

}  // namespace

const FormatProfile& PresentationProfile() {
    return kProfile;
}

}  // namespace mendora
