// SalvageRecord.h -- the note beside the destination folder of what each salvaged file lost
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plexarc {

// How much of an entry's data its file holds.
enum class EntryState {
    kWhole,    // every declared byte decoded and, where a CRC was checked, it matched
    kCut,      // its data ran out or its deflate stream broke: decoded bytes, then zeros
    kCrc,      // every declared byte decoded, but not the bytes its CRC-32 was taken of
    kNameCut,  // its name runs past the end of the file; nothing was decoded
};

struct SalvageNote {
    std::string name;  // as written under the destination folder
    EntryState state = EntryState::kWhole;
    uint64_t kept = 0;      // bytes decoded into the file, before any zeros
    uint64_t declared = 0;  // the size its header declares (kept when it declares none)
};

// "<destDir without its final slash>.plexarc-salvage": beside the folder, so
// that nothing in it is mistaken for a part, and in the folder that holds it,
// which the caller owns. Empty when destDir has no folder above it.
std::string SalvageRecordPath(const std::u16string& destDir);

// The record's text: see plexarc.h. Whole entries are not listed.
std::string FormatSalvageRecord(const std::vector<SalvageNote>& notes);

// Best effort both: without a record the caller learns only less, never
// something false, so a stale record is removed before every salvage.
void RemoveSalvageRecord(const std::u16string& destDir);
void WriteSalvageRecord(const std::u16string& destDir, const std::vector<SalvageNote>& notes);

}  // namespace plexarc
