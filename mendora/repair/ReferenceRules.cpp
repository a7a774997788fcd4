// ReferenceRules.cpp -- the rules, one row each, for references to relationships that are gone
#include "ReferenceRules.h"

namespace mendora {
namespace {

using enum Vocabulary;
using enum ReferenceAction;

// Three constant tables and three linear lookups decide what becomes of an element whose reference
// names a relationship that is gone. A caller turns a namespace name into a Vocabulary with
// VocabularyOf, then passes that and the local names of the element and attribute to ActionFor.
// When the answer is kRemoveAncestor, it tests the enclosing elements with IsRemovableContainer.
// Names are compared byte for byte and prefixes play no part, so a document may bind any prefix it
// likes. What the tables do not list falls to a default: kOther, kDropAttribute or false.
struct NamespaceRow {
    // The whole namespace name. A vocabulary with a transitional and a Strict name has a row for
    // each; kPresentation2010 has one row.
    std::string_view uri;
    Vocabulary vocabulary;
};

// clang-format off
constexpr NamespaceRow kNamespaces[] = {
    {"http://schemas.openxmlformats.org/presentationml/2006/main", kPresentation},
    {"http://purl.oclc.org/ooxml/presentationml/main", kPresentation},
    {"http://schemas.openxmlformats.org/drawingml/2006/main", kDrawing},
    {"http://purl.oclc.org/ooxml/drawingml/main", kDrawing},
    {"http://schemas.openxmlformats.org/wordprocessingml/2006/main", kWordprocessing},
    {"http://purl.oclc.org/ooxml/wordprocessingml/main", kWordprocessing},
    {"http://schemas.openxmlformats.org/spreadsheetml/2006/main", kSpreadsheet},
    {"http://purl.oclc.org/ooxml/spreadsheetml/main", kSpreadsheet},
    {"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing", kSheetDrawing},
    {"http://purl.oclc.org/ooxml/drawingml/spreadsheetDrawing", kSheetDrawing},
    {"http://schemas.openxmlformats.org/drawingml/2006/chart", kChart},
    {"http://purl.oclc.org/ooxml/drawingml/chart", kChart},
    {"http://schemas.openxmlformats.org/drawingml/2006/chartDrawing", kChartDrawing},
    {"http://purl.oclc.org/ooxml/drawingml/chartDrawing", kChartDrawing},
    {"http://schemas.openxmlformats.org/drawingml/2006/diagram", kDiagram},
    {"http://purl.oclc.org/ooxml/drawingml/diagram", kDiagram},
    {"http://schemas.microsoft.com/office/powerpoint/2010/main", kPresentation2010},
    {"http://schemas.openxmlformats.org/officeDocument/2006/relationships", kRelationships},
    {"http://purl.oclc.org/ooxml/officeDocument/relationships", kRelationships},
};
// clang-format on

struct Rule {
    // Rows are scanned from the top and the first match wins, so a row for one named attribute
    // must stand above a row for any attribute of the same element, or it is never reached.
    Vocabulary vocabulary;
    // The local name, without prefix. It means nothing without the vocabulary: "control" removes
    // the element in a presentation or worksheet but an ancestor in a Word document.
    std::string_view element;
    std::string_view attribute;  // "" for any reference attribute
    // kRemoveAncestor takes effect only inside an element that kContainers lists, so a new row
    // with it may need a new container there too.
    ReferenceAction action;
};

// clang-format off
constexpr Rule kRules[] = {
    // The presentation's lists, its custom shows, embedded fonts and data.
    {kPresentation, "sldId", "", kRemoveElement},
    {kPresentation, "sldMasterId", "", kRemoveElement},
    {kPresentation, "notesMasterId", "", kRemoveElement},
    {kPresentation, "handoutMasterId", "", kRemoveElement},
    {kPresentation, "sldLayoutId", "", kRemoveElement},
    {kPresentation, "sld", "", kRemoveElement},  // a custom show's slide
    {kPresentation, "regular", "", kRemoveElement},
    {kPresentation, "bold", "", kRemoveElement},
    {kPresentation, "italic", "", kRemoveElement},
    {kPresentation, "boldItalic", "", kRemoveElement},
    {kPresentation, "custData", "", kRemoveElement},
    {kPresentation, "tags", "", kRemoveElement},
    {kPresentation, "control", "", kRemoveElement},
    {kPresentation, "oleObj", "", kRemoveAncestor},
    {kPresentation, "snd", "", kRemoveAncestor},
    // Pictures, media, hyperlinks, charts and diagrams in any part.
    {kDrawing, "blip", "embed", kRemoveAncestor},
    {kDrawing, "blip", "link", kDropAttribute},
    {kDrawing, "hlinkClick", "", kRemoveElement},
    {kDrawing, "hlinkHover", "", kRemoveElement},
    {kDrawing, "hlinkMouseOver", "", kRemoveElement},
    {kDrawing, "snd", "", kRemoveElement},
    {kDrawing, "audioFile", "", kRemoveAncestor},
    {kDrawing, "videoFile", "", kRemoveAncestor},
    {kDrawing, "quickTimeFile", "", kRemoveAncestor},
    {kDrawing, "wavAudioFile", "", kRemoveAncestor},
    {kChart, "chart", "", kRemoveAncestor},
    {kChart, "externalData", "", kRemoveElement},
    {kChart, "userShapes", "", kRemoveElement},
    {kDiagram, "relIds", "", kRemoveAncestor},
    // A Word document's sections, hyperlinks, chunks and settings.
    {kWordprocessing, "headerReference", "", kRemoveElement},
    {kWordprocessing, "footerReference", "", kRemoveElement},
    {kWordprocessing, "hyperlink", "", kDropAttribute},
    {kWordprocessing, "altChunk", "", kRemoveElement},
    {kWordprocessing, "subDoc", "", kRemoveElement},
    {kWordprocessing, "attachedTemplate", "", kRemoveElement},
    {kWordprocessing, "embedRegular", "", kRemoveElement},
    {kWordprocessing, "embedBold", "", kRemoveElement},
    {kWordprocessing, "embedItalic", "", kRemoveElement},
    {kWordprocessing, "embedBoldItalic", "", kRemoveElement},
    {kWordprocessing, "control", "", kRemoveAncestor},
    // A workbook's sheets and caches, a worksheet's parts.
    {kSpreadsheet, "sheet", "", kRemoveElement},
    {kSpreadsheet, "pivotCache", "", kRemoveElement},
    {kSpreadsheet, "externalReference", "", kRemoveElement},
    {kSpreadsheet, "drawing", "", kRemoveElement},
    {kSpreadsheet, "legacyDrawing", "", kRemoveElement},
    {kSpreadsheet, "legacyDrawingHF", "", kRemoveElement},
    {kSpreadsheet, "picture", "", kRemoveElement},
    {kSpreadsheet, "tablePart", "", kRemoveElement},
    {kSpreadsheet, "oleObject", "", kRemoveElement},
    {kSpreadsheet, "control", "", kRemoveElement},
    {kSpreadsheet, "hyperlink", "", kDropAttribute},
};

// The elements removed whole when something they cannot do without is lost.
constexpr std::pair<Vocabulary, std::string_view> kContainers[] = {
    {kPresentation, "pic"},
    {kPresentation, "graphicFrame"},
    {kPresentation, "bg"},
    {kPresentation, "sndAc"},
    {kWordprocessing, "drawing"},
    {kWordprocessing, "pict"},
    {kWordprocessing, "object"},
    {kSheetDrawing, "twoCellAnchor"},
    {kSheetDrawing, "oneCellAnchor"},
    {kSheetDrawing, "absoluteAnchor"},
    {kChartDrawing, "relSizeAnchor"},
    {kChartDrawing, "absSizeAnchor"},
};
// clang-format on

}  // namespace

// An attribute without a prefix has an empty namespace name, which matches no row and gives
// kOther. That is how the plain id of a p:sldId is told from its r:id.
Vocabulary VocabularyOf(std::string_view uri) {
    for (const NamespaceRow& row : kNamespaces) {
        if (row.uri == uri) {
            return row.vocabulary;
        }
    }
    return kOther;
}

// For a:blip, "embed" gives kRemoveAncestor and "link" gives kDropAttribute: a picture that loses
// its embedded image goes, one that loses only its link stays.
ReferenceAction ActionFor(Vocabulary vocabulary, std::string_view local,
                          std::string_view attribute) {
    for (const Rule& rule : kRules) {
        // An empty attribute in the row matches whatever attribute the caller passes; otherwise
        // both names must be equal.
        if (rule.vocabulary == vocabulary && rule.element == local &&
            (rule.attribute.empty() || rule.attribute == attribute)) {
            return rule.action;
        }
    }
    // The default cuts least: an unlisted element, or a listed one with an attribute its rows do
    // not name, keeps its place and content and loses just the reference.
    return kDropAttribute;
}

// The vocabulary counts as much as the name. A p:pic is a container, but an xdr:pic is not, so a
// search outward from a lost image in a sheet's drawing passes the xdr:pic and stops at the
// xdr:twoCellAnchor around it.
bool IsRemovableContainer(Vocabulary vocabulary, std::string_view local) {
    for (const auto& [v, element] : kContainers) {
        if (v == vocabulary && element == local) {
            return true;
        }
    }
    return false;
}

}  // namespace mendora
