// PackingList.cpp -- the process-wide list of salvaged entries
#include "PackingList.h"

#include <algorithm>

namespace plexarc {

void PackingList::Clear() {
    entryNames.clear();
    entryPaths.clear();
    kinds.clear();
    destDir.clear();
    carried.clear();
    source = CarrySource();
}

void PackingList::Append(std::u16string name, std::u16string path, ListedKind kind) {
    entryNames.push_back(std::move(name));
    entryPaths.push_back(std::move(path));
    kinds.push_back(kind);
    carried.emplace_back();
}

PackingList& ThePackingList() {
    static PackingList list;
    return list;
}

void AddPackageParts(PackingList& list, const std::u16string& destDir) {
    list.destDir = destDir;
    // The two parts every package needs; a copy stored under another letter
    // case does not count, since readers look the names up exactly.
    for (const std::u16string name : {u"_rels/.rels", u"[Content_Types].xml"}) {
        const auto& names = list.entryNames;
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            list.Append(name, destDir + name, ListedKind::kPart);
        }
    }
}

}  // namespace plexarc
