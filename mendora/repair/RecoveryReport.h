// RecoveryReport.h -- what a repair did to every part of a package, so a user can see what was lost
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "COfficeFile.h"

namespace mendora {

// What became of one part, the worst that happened to it first.
enum class RecoveryFate : uint8_t {
    kWhole,    // salvaged as its writer stored it (its CRC checked)
    kCut,      // its data ran out: the bytes really decoded, then zeros to its declared size
    kDamaged,  // decoded to its full size, but the data failed its check
    kClosed,   // an XML part cut or broken, written back well-formed with what it held
    kLeftOut,  // not in the repaired package; `reason` says why
    kMissing,  // a relationship or the package's directory named it, but the salvage found none
    kRebuilt,  // lost or unusable, and written afresh by the repair
    // Its data was damaged, and the one changed byte whose undoing gives its
    // writer's CRC-32 and size was found: the part is its writer's again.
    kRepaired,
    // In the copy, but nothing proves it is its writer's bytes: the salvage's
    // record was not there to say so.
    kUnverified,
};
inline constexpr size_t kRecoveryFates = size_t(RecoveryFate::kUnverified) + 1;

// The report's word for a fate ("whole", "cut", "damaged", "closed",
// "left out", "missing", "rebuilt", "repaired", "unverified").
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
    // relationships part), or the references naming them (a content part).
    bool referencesRemoved = false;
    // Why a part is left out or missing, or what the check of the copy found
    // (empty when the fate says all).
    std::string reason = {};
    // The CRC-32 the copy must hold for the part to be called whole: its
    // writer's, for a part the repair did not rewrite.
    std::optional<uint32_t> writerCrc = {};
    // Decoded again past damage: `kept` bytes before the gap, `after` bytes
    // proven after it, the rest of `declared` lost (zeros in the part).
    bool pastGap = false;
    uint64_t after = 0;
    // Of those, the bytes an XML part's mend placed after the gap.
    uint64_t placed = 0;
};

struct RecoveryTotals {
    std::array<size_t, kRecoveryFates> byFate{};
    size_t referencesRemoved = 0;  // parts that had references removed
    size_t Parts() const;          // every part reported, left out or not
};

struct RecoveryReport {
    std::vector<PartRecovery> parts;  // by name, in byte order
    // The package was restored from a line-ending conversion before its parts
    // were salvaged.
    bool restoredLineEndings = false;
    RecoveryTotals Totals() const;
};

// Run after RepairPackage, before packing: every part in the workspace (the
// bookkeeping parts too), every entry the salvage met and did not write or the
// repair left out, and every part a relationship removed for leading nowhere
// or the package's directory named that the salvage did not find, each with
// what the salvage record, the mending, the main-part rebuild, the
// relationship pruning and the bookkeeping checks say happened to it.
RecoveryReport BuildRecoveryReport(const COfficeFile& file);

// Holds `report` against the packed copy at `copyPath`, read through its
// central directory alone (nothing is decompressed or written): a part called
// whole must be in the copy with the CRC its writer stored, else it is
// damaged; a part the report puts in the copy that is not there is left out;
// a file in the copy the report does not name is added as unverified. False,
// with the report unchanged, when the copy cannot be opened.
bool CheckReportAgainstCopy(RecoveryReport* report, const std::string& copyPath);

// Both steps, for a program holding the repaired copy at `copyPath` (the
// desktop program once it packed it): the report as the copy proves it. When
// the copy cannot be read, nothing is proved: every part the report would
// have put in the copy is unverified.
RecoveryReport BuildCheckedRecoveryReport(const COfficeFile& file, const std::string& copyPath);

}  // namespace mendora
