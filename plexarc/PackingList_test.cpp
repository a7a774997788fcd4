// PackingList_test.cpp -- the two package-level parts are added only when missing
#include "PackingList.h"

#include <gtest/gtest.h>

namespace plexarc {
namespace {

// Runs AddPackageParts on lists built from given names and compares the resulting names, order
// included, with the expected ones. After builds each list under /w/ and also checks that every
// path still matches its name.
std::vector<std::u16string> After(std::vector<std::u16string> names) {
    PackingList list;
    for (auto& n : names)
        list.Append(n, u"/w/" + n, ListedKind::kFile);
    AddPackageParts(list, u"/w/");
    EXPECT_EQ(list.entryNames.size(), list.entryPaths.size());
    for (size_t i = 0; i < list.Size(); ++i) {
        EXPECT_EQ(list.entryPaths[i], u"/w/" + list.entryNames[i]);
    }
    return list.entryNames;
}

TEST(AddPackageParts, AppendsMissingPartsInFixedOrder) {
    using V = std::vector<std::u16string>;
    EXPECT_EQ(After({u"a.xml"}), (V{u"a.xml", u"_rels/.rels", u"[Content_Types].xml"}));
    // Only the missing part is appended, at the end; the one present keeps its place.
    EXPECT_EQ(After({u"_rels/.rels", u"a.xml"}),
              (V{u"_rels/.rels", u"a.xml", u"[Content_Types].xml"}));
    // With both present, nothing is added or reordered.
    EXPECT_EQ(After({u"[Content_Types].xml", u"_rels/.rels"}),
              (V{u"[Content_Types].xml", u"_rels/.rels"}));
    EXPECT_EQ(After({u"_RELS/.rels", u"[content_types].xml"}),
              (V{u"_RELS/.rels", u"[content_types].xml", u"_rels/.rels", u"[Content_Types].xml"}))
        << "names differing in case do not count";
}

}  // namespace
}  // namespace plexarc
