// RemoveReferences.h -- take the references to relationships that are gone out of a part's text
#pragma once

#include <set>
#include <string>

namespace mendora {

struct ReferencesRemoved {
    enum Result { kUnchanged, kRemoved, kFailed } result = kUnchanged;
    // A workbook's every sheet named a removed relationship: it lists none now.
    bool noSheetLeft = false;
};

// In the XML part at `path`, deals with every reference attribute (any
// attribute in the relationships namespace, transitional or Strict: r:id,
// r:embed, r:link, r:pict, r:dm, r:lo, r:qs, r:cs...) whose value is one of
// `removedIds`, by the rules of ReferenceRules.h: the element goes where its
// parent can do without it (a list item of a presentation or workbook, a
// header or footer reference, a custom show's slide), the attribute goes where
// the element can stand without it, else the nearest ancestor that may go (a
// picture whose image is lost). A slide removed from the presentation's list
// leaves its section lists too (p14:sldId, by its slide id). A workbook's
// definedName scoped to a removed sheet (localSheetId) goes too, and the
// localSheetId of the others is renumbered to the sheets that remain, as are
// the workbook views' activeTab and firstSheet (kept below the number of
// sheets, so a removed active sheet hands over to the next).
//
// Every other byte of the part stays as it was: elements and attributes are
// cut out of the text (an element with the white space before it), never
// printed again, so the part keeps its encoding. A part none of whose
// attribute values names a removed id is not parsed. The result must pass the
// namespace-aware check, and replaces the part through a fresh file and a
// rename; otherwise the part stays as it was (kFailed, the reason in *err). A
// part in UTF-16 or in an encoding expat reads only converted is not edited
// (kFailed).
ReferencesRemoved RemoveReferences(const std::string& path, const std::set<std::string>& removedIds,
                                   std::string* err = nullptr);

}  // namespace mendora
