// DocumentProfile.cpp -- content types of the parts of a Word document package
#include "FormatProfile.h"
#include "ProfileRows.h"

namespace mendora {
namespace {

using namespace profile_rows;

// Word types printer settings and VML drawings by part name, not by extension.
constexpr std::u16string_view kKeywords[] = {u"media", u"embeddings", u"activeX", u".rels"};

// Word's own table: the fragments are mostly bare file names, so a glossary
// document's parts would be taken for the main document's; the glossary rows
// therefore come first.
// clang-format off
constexpr PartTypeRow kParts[] = {
    {u"/word/glossary/document.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.document.glossary+xml"},
    {u"document.xml", kDocumentMain, kDocumentMacroMain},
    {u"styles.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"},
    {u"app.xml", kExtendedProperties},
    {u"core.xml", kCoreProperties},
    {u"numbering.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml"},
    {u"settings.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml"},
    {u"fontTable.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.fontTable+xml"},
    {u"webSettings.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.webSettings+xml"},
    {u"theme1.xml", kTheme},
    {u"footnotes.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.footnotes+xml"},
    {u"endnotes.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.endnotes+xml"},
    {u"itemProps1.xml", kCustomXmlProperties},
    {u"stylesWithEffects.xml", "application/vnd.ms-word.stylesWithEffects+xml"},
    {u"/word/charts/chartEx", kChartEx},
    {u"/word/charts/chart", kChart},
    {u"/word/header", "application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml"},
    {u"/word/footer", "application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml"},
    {u"/word/diagrams/quickStyle", kDiagramStyle},
    {u"/word/diagrams/colors", kDiagramColors},
    {u"/word/diagrams/data", kDiagramData},
    {u"/word/diagrams/layout", kDiagramLayout},
    {u"/word/people.xml", "application/vnd.ms-word.people+xml"},
    {u"custom.xml", kCustomProperties},
    {u"/word/comments.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.comments+xml"},
    {u"/word/commentsIds.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.commentsIds+xml"},
    {u"/word/commentsExtended.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.commentsExtended+xml"},
    {u"/word/charts/colors", kChartColorStyle},
    {u"/word/charts/style", kChartStyle},
    {u"/word/diagrams/drawing", kDiagramDrawing},
    {u"/word/commentsExtensible.xml", "application/vnd.ms-word.commentsExtensible+xml"},
    {u"/word/theme/themeOverride", kThemeOverride},
    {u"/word/theme/theme", kTheme},
    {u"/customXml/itemProps", kCustomXmlProperties},
    {u"/word/vbaData.xml", "application/vnd.ms-word.vbaData+xml"},
    {u"/word/customizations.xml", "application/vnd.ms-word.keyMapCustomizations+xml"},
    {u"/word/activeX/activeX", kActiveXXml},
    {u"/word/ink/ink", kInk},
    {u"/docMetadata/LabelInfo", kClassificationLabels},
    {u"/_xmlsignatures/sig", kXmlSignature},
};
// clang-format on

// clang-format off
constexpr BinaryTypeRow kBinaries[] = {
    {u"activeX", kActiveXBinary},
    {u"printerSettings", "application/vnd.openxmlformats-officedocument.wordprocessingml.printerSettings"},
    {u"vbaProject", kVbaProject},
    {u"", kOleObject},
};
// clang-format on

constexpr FormatProfile kProfile{
    .name = "document",
    .format = PackageFormat::kDocument,
    .extensionKeywords = kKeywords,
    .partTable = kParts,
    .binaryTable = kBinaries,
    .unknownPartDiagnostic = "unknow context type.",
    .mainPart = u"word/document.xml",
    .mainContentType = kDocumentMain,
};

}  // namespace

// The profile and its tables are constants with static storage, so the reference stays valid for
// the whole run and can be kept without copying. Row order in the part table is part of the data:
// "/word/charts/chart" is also the start of "/word/charts/chartEx1.xml", so the chartEx row has to
// stay above it, and themeOverride has to stay above theme for the same reason. A new row with a
// longer fragment belongs above any shorter one it contains. The main part is written without a
// leading slash, "word/document.xml", unlike the fragments that begin at the package root.
const FormatProfile& DocumentProfile() {
    return kProfile;
}

}  // namespace mendora
