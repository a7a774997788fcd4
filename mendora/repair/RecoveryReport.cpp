// RecoveryReport.cpp -- gather what each step of a repair did into one line per part
#include "RecoveryReport.h"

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
std::set<std::string> RebuiltMainParts(const RepairOutcome& outcome) {
    if (outcome.mainPart.outcome != PartOutcome::kRebuilt) {
        return {};
    }
    return {outcome.mainPartName, RelationshipsPartOf(outcome.mainPartName)};
}

// Every part the repair wrote again after the salvage: its bytes are the
// repair's, not its writer's.
std::set<std::string> RewrittenParts(const RepairOutcome& outcome) {
    std::set<std::string> rewritten = RebuiltMainParts(outcome);
    for (const std::u16string& name : outcome.contentParts.mended) {
        rewritten.insert(Utf16ToUtf8(name));
    }
    const PartRelationshipsOutcome& rels = outcome.partRelationships;
    for (const auto* list : {&rels.pruned, &rels.repointed, &rels.trimmed}) {
        rewritten.insert(list->begin(), list->end());
    }
    if (outcome.relationships.outcome == PartOutcome::kMended ||
        outcome.relationships.outcome == PartOutcome::kRebuilt) {
        rewritten.insert(kRootRelationships);
    }
    if (outcome.contentTypes.outcome == PartOutcome::kRebuilt) {
        rewritten.insert(kContentTypes);
    }
    return rewritten;
}

void TakeSizes(const SalvageNote& note, PartRecovery* part) {
    part->noted = true;
    part->kept = note.kept;
    part->pastGap = note.state == SalvageNote::kPastGap;
    part->after = note.after;
    // A streamed entry declares no size: the salvage records what it decoded
    // as both, and "all of it kept" would be a lie.
    const bool sizeKnown = note.state != SalvageNote::kCut || note.declared > note.kept;
    part->declared = sizeKnown ? note.declared : 0;
}

// The fate of a part that is in the workspace, to be packed.
PartRecovery PackedPart(const std::string& name, const SalvageRecord& record,
                        const SalvageNote* note, bool mended, bool rebuilt, bool rewritten) {
    PartRecovery part;
    part.name = name;
    if (note != nullptr && (note->state == SalvageNote::kCut || note->state == SalvageNote::kCrc ||
                            note->state == SalvageNote::kPastGap)) {
        TakeSizes(*note, &part);
    }
    if (rebuilt) {
        part.fate = RecoveryFate::kRebuilt;
    } else if (mended) {
        part.fate = RecoveryFate::kClosed;
    } else if (note == nullptr) {
        // Nothing the repair wrote, nothing the salvage vouched for (no
        // record, or one that does not name it).
        part.fate = RecoveryFate::kUnverified;
        part.reason = record.found ? "the salvage's record does not name it"
                                   : "the salvage's record is missing";
    } else if (note->state == SalvageNote::kCut) {
        part.fate = RecoveryFate::kCut;
    } else if (note->state == SalvageNote::kCrc || note->state == SalvageNote::kPastGap) {
        // Past a gap the part holds zeros where the damage was: a media or
        // other binary part keeps them (an XML part is mended above).
        part.fate = RecoveryFate::kDamaged;
    } else if (note->state == SalvageNote::kRepaired && !rewritten) {
        part.fate = RecoveryFate::kRepaired;
        part.writerCrc = note->crc;
    } else if (!rewritten) {
        part.writerCrc = note->crc;
    }
    return part;
}

// A bookkeeping part's fate is its check's: rebuilt, or (for the package's
// relationships) mended by dropping relationships; otherwise as salvaged.
void ApplyBookkeeping(const PartReport& report, PartRecovery* part) {
    if (report.outcome == PartOutcome::kRebuilt) {
        part->fate = RecoveryFate::kRebuilt;
        part->reason.clear();
    } else if (report.outcome == PartOutcome::kMended) {
        part->referencesRemoved = true;
    }
}

// Entries the salvage met and did not write, and those the package's
// directory lists that it did not find.
void AddUnwrittenEntries(const SalvageRecord& record, std::map<std::string, PartRecovery>* byName) {
    for (const auto& [name16, note] : record.notes) {
        if (note.Written() || name16 == kSalvageRecordName) {
            continue;
        }
        PartRecovery part{.name = Utf16ToUtf8(name16)};
        if (note.state == SalvageNote::kAbsent) {
            part.fate = RecoveryFate::kMissing;
            part.reason = "the package's directory lists it, but the damage took its data";
        } else {
            part.fate = RecoveryFate::kLeftOut;
            part.reason = NotWrittenReason(note.state);
        }
        byName->try_emplace(part.name, std::move(part));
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
        case RecoveryFate::kRepaired:
            return "repaired";
        case RecoveryFate::kUnverified:
            return "unverified";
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
    const RepairOutcome& outcome = file.outcome;
    const SalvageRecord& record = outcome.salvage;
    const std::set<std::u16string> mended(outcome.contentParts.mended.begin(),
                                          outcome.contentParts.mended.end());
    const std::set<std::string> rebuilt = RebuiltMainParts(outcome);
    const std::set<std::string> rewritten = RewrittenParts(outcome);
    std::set<std::string> lostReferences(outcome.partRelationships.pruned.begin(),
                                         outcome.partRelationships.pruned.end());
    lostReferences.insert(outcome.partRelationships.trimmed.begin(),
                          outcome.partRelationships.trimmed.end());

    std::map<std::string, PartRecovery> byName;
    for (const std::u16string& name : file.partList) {
        const std::string utf8 = Utf16ToUtf8(name);
        PartRecovery part = PackedPart(utf8, record, record.Find(name), mended.contains(name),
                                       rebuilt.contains(utf8), rewritten.contains(utf8));
        part.referencesRemoved = lostReferences.contains(utf8);
        if (const auto placed = outcome.contentParts.placedPastGap.find(name);
            placed != outcome.contentParts.placedPastGap.end()) {
            part.placed = placed->second;
        }
        byName[utf8] = std::move(part);
    }
    for (const LeftOutPart& left : outcome.contentParts.leftOut) {
        PartRecovery part{.name = Utf16ToUtf8(left.name), .fate = RecoveryFate::kLeftOut};
        if (const SalvageNote* note = record.Find(left.name);
            note != nullptr && note->state != SalvageNote::kWhole) {
            TakeSizes(*note, &part);
        }
        part.reason = left.reason;
        byName[part.name] = std::move(part);
    }
    AddUnwrittenEntries(record, &byName);
    for (const auto* missing : {&outcome.partRelationships.missing, &outcome.missingWithMainPart}) {
        for (const std::string& name : *missing) {
            byName.try_emplace(name, PartRecovery{.name = name, .fate = RecoveryFate::kMissing});
        }
    }
    // The bookkeeping parts are always packed, whether the salvage found them
    // or the repair wrote them.
    const std::string workDir = Utf16ToUtf8(file.workDir);
    for (const auto& [name, report] : {std::pair{kContentTypes, &outcome.contentTypes},
                                       {kRootRelationships, &outcome.relationships}}) {
        if (!byName.contains(name) && !platform::IsRegularFile(workDir + name)) {
            continue;
        }
        const std::u16string name16 = platform::Utf8ToUtf16(name);
        const auto it = byName
                            .try_emplace(name, PackedPart(name, record, record.Find(name16), false,
                                                          false, rewritten.contains(name)))
                            .first;
        ApplyBookkeeping(*report, &it->second);
    }
    RecoveryReport report;
    report.restoredLineEndings = record.restoredLineEndings;
    report.parts.reserve(byName.size());
    for (auto& [name, part] : byName) {
        report.parts.push_back(std::move(part));
    }
    return report;
}

}  // namespace mendora
