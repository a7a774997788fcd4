// TrimRelationshipLists.h -- drop the items of a main part's lists whose relationship is gone
#pragma once

#include <set>
#include <string>

namespace mendora {

enum class TrimOutcome { kUnchanged, kTrimmed, kFailed };

// In the main part at `path`, removes each list item that names one of
// `removedIds` through its r:id: p:sldId, p:notesMasterId, p:handoutMasterId
// and p:sldMasterId in a presentation, sheet in a workbook. A workbook's
// definedName scoped to a removed sheet (localSheetId) goes too, and the
// localSheetId of the others is renumbered to the sheets that remain, as are
// the workbook views' activeTab and firstSheet (kept below the number of
// sheets, so a removed active sheet hands over to the next). Every
// other byte of the part stays as it was: the items are cut out of the text
// (with the white space before them), never printed again. The result must
// pass the strict check, and replaces the part through a fresh file and a
// rename; otherwise the part stays as it was (kFailed, the reason in *err).
TrimOutcome TrimRelationshipLists(const std::string& path, const std::set<std::string>& removedIds,
                                  std::string* err = nullptr);

}  // namespace mendora
