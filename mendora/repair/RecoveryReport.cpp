// RecoveryReport.cpp -- gather what each step of a repair did into one line per part
#include "RecoveryReport.h"

#include <algorithm>
#include <map>
#include <set>

#include "PartTarget.h"
#include "platform/Files.h"
#include "platform/Utf16.h"

namespace mendora {
namespace {

using platform::Utf16ToUtf8;

constexpr const char* kContentTypes = "[Content_Types].xml";
constexpr const char* kRootRelationships = "_rels/.rels";

// The main part and its relationships part, when the repair wrote both afresh.
std::set<std::string> RebuiltMainParts(const COfficeFile& file) {
    if (file.mainPartReport.outcome != PartOutcome::kRebuilt) {
        return {};
    }
    const std::string main = Utf16ToUtf8(file.Profile().mainPart);
    return {main, RelationshipsPartOf(main)};
}

// The fate of a part the content steps may have touched, from the salvage's
// note on it and from what the steps did.
PartRecovery ContentPart(const std::string& name, const SalvageNote* note, bool mended,
                         bool rebuilt) {
    PartRecovery part;
    part.name = name;
    if (note != nullptr && note->state != SalvageNote::kNameCut) {
        part.noted = true;
        part.kept = note->kept;
        // A streamed entry declares no size: the salvage records what it
        // decoded as both, and "all of it kept" would be a lie.
        const bool sizeKnown = note->state != SalvageNote::kCut || note->declared > note->kept;
        part.declared = sizeKnown ? note->declared : 0;
    }
    if (rebuilt) {
        part.fate = RecoveryFate::kRebuilt;
    } else if (mended) {
        part.fate = RecoveryFate::kClosed;
    } else if (note != nullptr && note->state == SalvageNote::kCut) {
        part.fate = RecoveryFate::kCut;
    } else if (note != nullptr && note->state == SalvageNote::kCrc) {
        part.fate = RecoveryFate::kDamaged;
    }
    return part;
}

// A bookkeeping part's fate is its check's: rebuilt, or (for the package's
// relationships) mended by dropping relationships; otherwise as salvaged.
void ApplyBookkeeping(const PartReport& report, PartRecovery* part) {
    if (report.outcome == PartOutcome::kRebuilt) {
        part->fate = RecoveryFate::kRebuilt;
    } else if (report.outcome == PartOutcome::kMended) {
        part->referencesRemoved = true;
    }
}

}  // namespace

const char* RecoveryFateName(RecoveryFate fate) {
    switch (fate) {
        case RecoveryFate::kWhole:
            return "whole";
        case RecoveryFate::kCut:
            return "cut";
        case RecoveryFate::kDamaged:
            return "damaged";
        case RecoveryFate::kClosed:
            return "closed";
        case RecoveryFate::kLeftOut:
            return "left out";
        case RecoveryFate::kMissing:
            return "missing";
        case RecoveryFate::kRebuilt:
            return "rebuilt";
    }
    return "?";
}

size_t RecoveryTotals::Parts() const {
    size_t total = 0;
    for (const size_t n : byFate) {
        total += n;
    }
    return total;
}

RecoveryTotals RecoveryReport::Totals() const {
    RecoveryTotals totals;
    for (const PartRecovery& part : parts) {
        ++totals.byFate[size_t(part.fate)];
        totals.referencesRemoved += part.referencesRemoved ? 1 : 0;
    }
    return totals;
}

RecoveryReport BuildRecoveryReport(const COfficeFile& file) {
    const auto& notes = file.contentParts.salvageNotes;
    const std::set<std::u16string> mended(file.contentParts.mended.begin(),
                                          file.contentParts.mended.end());
    const std::set<std::string> rebuilt = RebuiltMainParts(file);
    std::set<std::string> lostReferences(file.partRelationships.pruned.begin(),
                                         file.partRelationships.pruned.end());
    lostReferences.insert(file.partRelationships.trimmed.begin(),
                          file.partRelationships.trimmed.end());

    std::map<std::string, PartRecovery> byName;
    const auto noteOf = [&](const std::u16string& name) -> const SalvageNote* {
        const auto found = notes.find(name);
        return found == notes.end() ? nullptr : &found->second;
    };
    for (const std::u16string& name : file.partList) {
        const std::string utf8 = Utf16ToUtf8(name);
        PartRecovery part =
            ContentPart(utf8, noteOf(name), mended.contains(name), rebuilt.contains(utf8));
        part.referencesRemoved = lostReferences.contains(utf8);
        byName[utf8] = part;
    }
    for (const std::u16string& name : file.contentParts.leftOut) {
        PartRecovery part = ContentPart(Utf16ToUtf8(name), noteOf(name), false, false);
        part.fate = RecoveryFate::kLeftOut;
        byName[part.name] = part;
    }
    for (const std::string& name : file.partRelationships.missing) {
        byName.try_emplace(name, PartRecovery{name, RecoveryFate::kMissing});
    }
    // The bookkeeping parts are always packed, whether the salvage found them
    // or the repair wrote them.
    const std::string workDir = Utf16ToUtf8(file.workDir);
    for (const auto& [name, report] : {std::pair{kContentTypes, &file.contentTypesReport},
                                       {kRootRelationships, &file.relationshipsReport}}) {
        if (!byName.contains(name) && !platform::IsRegularFile(workDir + name)) {
            continue;
        }
        const auto it =
            byName
                .try_emplace(name,
                             ContentPart(name, noteOf(platform::Utf8ToUtf16(name)), false, false))
                .first;
        ApplyBookkeeping(*report, &it->second);
    }
    RecoveryReport report;
    report.parts.reserve(byName.size());
    for (auto& [name, part] : byName) {
        report.parts.push_back(std::move(part));
    }
    return report;
}

}  // namespace mendora
