// RecoveryReport.h -- what a repair did to every part of a package, so a user can see what was lost
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "COfficeFile.h"

namespace mendora {

// What became of one part, the worst that happened to it first.
enum class RecoveryFate : uint8_t {
    kWhole,    // salvaged as its writer stored it
    kCut,      // its data ran out: the bytes really decoded, then zeros to its declared size
    kDamaged,  // decoded to its full size, but the data failed its check
    kClosed,   // an XML part cut or broken, written back well-formed with what it held
    kLeftOut,  // nothing usable was left of it: not in the repaired package
    kMissing,  // a relationship named it, but the salvage found no such part
    kRebuilt,  // lost or unusable, and written afresh by the repair
};
inline constexpr size_t kRecoveryFates = size_t(RecoveryFate::kRebuilt) + 1;

// The report's word for a fate ("whole", "cut", "damaged", "closed",
// "left out", "missing", "rebuilt").
const char* RecoveryFateName(RecoveryFate fate);

struct PartRecovery {
    std::string name;  // relative to the package root, UTF-8 as the scan decoded it
    RecoveryFate fate = RecoveryFate::kWhole;
    // For a part the salvage recorded as cut or damaged: the bytes really
    // decoded, and the size its header declared; 0 for a cut part whose
    // header left its size to a data descriptor the damage took.
    uint64_t kept = 0;
    uint64_t declared = 0;
    bool noted = false;  // kept and declared are known
    // Relationships to parts that are gone were taken out of it (a
    // relationships part), or the list items naming them (a main part).
    bool referencesRemoved = false;
};

struct RecoveryTotals {
    std::array<size_t, kRecoveryFates> byFate{};
    size_t referencesRemoved = 0;  // parts that had references removed
    size_t Parts() const;          // every part reported, left out or not
};

struct RecoveryReport {
    std::vector<PartRecovery> parts;  // by name, in byte order
    RecoveryTotals Totals() const;
};

// Run after RepairPackage, before packing: every part in the workspace (the
// bookkeeping parts too), every part the repair left out, and every part a
// relationship removed for leading nowhere had named (the parts the damage
// took before the salvage saw them), each with what
// the salvage record, the mending, the main-part rebuild, the relationship
// pruning and the bookkeeping checks say happened to it.
RecoveryReport BuildRecoveryReport(const COfficeFile& file);

}  // namespace mendora
