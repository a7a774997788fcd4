// SalvageNotes.h -- read what the salvage recorded about every entry it met
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace mendora {

// The record's reserved name at the top of the workspace. No part bears it:
// the scan does not list it, the packer does not pack it, the report does not
// name it.
inline constexpr std::u16string_view kSalvageRecordName = u".plexarc-salvage";

// What the salvage's record says of one entry name.
struct SalvageNote {
    enum State {
        kWhole,     // every declared byte decoded, and the writer's CRC matched
        kCut,       // its data ran out: `kept` bytes decoded, then zeros
        kCrc,       // every declared byte decoded, but not the writer's CRC
        kNameCut,   // its name runs past the end of the file: not written
        kOutside,   // its name would land outside the workspace: not written
        kRefused,   // the file system refused the name: not written
        kBudget,    // past the folder budget: not written
        kReserved,  // its name is the record's own: not written
        kAbsent,    // the central directory lists it, the salvage found nothing
        kRepaired,  // its data was damaged; one changed byte, undone, gives the writer's CRC
        kPastGap,   // decoded before its damage and past it: `kept` bytes, a gap, `after` bytes
    } state = kWhole;
    uint64_t kept = 0;            // bytes really decoded, before the salvage's zeros
    uint64_t declared = 0;        // the size its header (or the directory) declares
    std::optional<uint32_t> crc;  // the writer's CRC-32, when known
    uint64_t after = 0;           // past a gap: the bytes proven after it (zeros in the gap)

    // The salvage wrote a file for it.
    bool Written() const {
        return state == kWhole || state == kCut || state == kCrc || state == kRepaired ||
               state == kPastGap;
    }
};

// The record's word for a state that writes nothing ("name-cut", "outside",
// "refused", "budget", "reserved", "absent"); "" for the others.
const char* NotWrittenReason(SalvageNote::State state);

// The whole record of one salvage.
struct SalvageRecord {
    bool found = false;     // a record this reader understands was there
    bool endFound = false;  // the package's end (its central directory) was read
    // The package had gone through a transfer that wrote every 0A as 0D 0A,
    // and was salvaged with that undone: its file is not its writer's.
    bool restoredLineEndings = false;
    // By entry name relative to the workspace, decoded as ScanFolder decodes
    // names (bytes that are not UTF-8 as U+DC80 + byte).
    std::unordered_map<std::u16string, SalvageNote> notes;

    const SalvageNote* Find(const std::u16string& name) const;
    // Whether the package came through the salvage other than whole: no
    // record (nothing can be proved), its end missing, its line endings
    // restored, or an entry in any state but whole. A package found whole keeps what its writer
    // left.
    bool Damaged() const;
};

// Reads the record at the top of `workDir` (version 2 only: "plexarc-salvage
// 2"). Lines it does not understand, states it does not know among them, are
// skipped. Without a record (`found` false) nothing is proved whole.
SalvageRecord ReadSalvageRecord(const std::u16string& workDir);

// The record's path inside `workDir` (UTF-8).
std::string SalvageRecordOf(const std::u16string& workDir);

// Removes the record of the salvage into `workDir`, which names the user's
// parts; emptying the workspace removes it as well.
void RemoveSalvageNotes(const std::u16string& workDir);

}  // namespace mendora
