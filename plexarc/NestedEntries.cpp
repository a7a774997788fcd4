// NestedEntries.cpp -- leave out the headers found inside another entry's data
#include "NestedEntries.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace plexarc {

void DropNestedEntries(const CentralDirectory& directory, std::vector<LocalEntry>* scanned) {
    if (!directory.found || directory.entries.empty()) {
        return;
    }
    // The listed entries' spans, from their headers to at least the end of
    // their data (their local extra fields may be longer than the directory
    // says, never shorter for this purpose: the span only has to reach
    // inside the data).
    std::vector<std::pair<uint64_t, uint64_t>> spans;
    std::unordered_set<uint64_t> listed;
    spans.reserve(directory.entries.size());
    for (const CentralEntry& e : directory.entries) {
        listed.insert(e.localHeaderOffset);
        const uint64_t end =
            e.localHeaderOffset + kLocalHeaderFixedSize + e.name.size() + e.compressedSize;
        if (end > e.localHeaderOffset) {
            spans.emplace_back(e.localHeaderOffset, end);
        }
    }
    std::sort(spans.begin(), spans.end());
    // The furthest end of the spans starting at or before each start.
    std::vector<uint64_t> reach(spans.size());
    for (size_t i = 0; i < spans.size(); ++i) {
        reach[i] = std::max(spans[i].second, i > 0 ? reach[i - 1] : 0);
    }
    const auto inside = [&](uint64_t offset) {
        const auto it = std::upper_bound(spans.begin(), spans.end(), std::pair(offset, UINT64_MAX));
        if (it == spans.begin()) {
            return false;
        }
        const size_t i = size_t(it - spans.begin()) - 1;
        return offset > spans[i].first && offset < reach[i];
    };
    std::erase_if(*scanned, [&](const LocalEntry& entry) {
        return !listed.contains(entry.offset) && inside(entry.offset);
    });
}

}  // namespace plexarc
