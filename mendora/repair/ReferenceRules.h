// ReferenceRules.h -- what to do with an element whose reference names a relationship that is gone
#pragma once

#include <string_view>

namespace mendora {

// The vocabularies whose elements the rules name, each under its transitional
// and its Strict namespace name.
enum class Vocabulary : unsigned char {
    kOther,
    kPresentation,      // p:
    kDrawing,           // a:
    kWordprocessing,    // w:
    kSpreadsheet,       // the workbook's and worksheets' default namespace
    kSheetDrawing,      // xdr:
    kChart,             // c:
    kChartDrawing,      // cdr:
    kDiagram,           // dgm:
    kPresentation2010,  // p14:
    kRelationships,     // r: the namespace of the reference attributes
};

// The vocabulary of namespace name `uri`.
Vocabulary VocabularyOf(std::string_view uri);

enum class ReferenceAction : unsigned char {
    // Remove the element: the schema lets its parent go without it (a list
    // item, a header reference, a hyperlink on a run's properties).
    kRemoveElement,
    // Drop the attribute: the schema lets the element stand without it.
    kDropAttribute,
    // The element cannot stand without it, nor its parent without the
    // element: remove the nearest ancestor that may go (IsRemovableContainer);
    // without one, drop the attribute.
    kRemoveAncestor,
};

// What to do with element `local` of `vocabulary` when its reference
// attribute `attribute` (a local name in the relationships namespace: "id",
// "embed", "link", "pict", "dm"...) names a relationship that was removed.
// An element no rule names drops the attribute.
ReferenceAction ActionFor(Vocabulary vocabulary, std::string_view local,
                          std::string_view attribute);

// An element that may be removed whole when a part of it is lost: a picture,
// a graphic frame, a drawing in a run, an anchor of a sheet's drawing, a
// slide's background.
bool IsRemovableContainer(Vocabulary vocabulary, std::string_view local);

}  // namespace mendora
