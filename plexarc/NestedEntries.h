// NestedEntries.h -- leave out the headers found inside another entry's data
#pragma once

#include <vector>

#include "CentralDirectory.h"
#include "LocalHeader.h"

namespace plexarc {

// A package embedded uncompressed in another (a workbook in a presentation)
// holds local headers of its own, which the scan finds when the damage took
// the header of the entry that holds them: "docProps/app.xml" of the
// workbook would then be taken for the presentation's, and found whole. When
// the directory was found, a header it does not list that lies inside the data
// of an entry it lists is left out of `scanned`. Without a directory nothing
// tells such a header from the package's own, and all are kept.
void DropNestedEntries(const CentralDirectory& directory, std::vector<LocalEntry>* scanned);

}  // namespace plexarc
