// SalvageRecord.h -- the record, inside the destination folder, of what became of every entry
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CentralDirectory.h"
#include "LineEndings.h"
#include "LocalHeader.h"

namespace plexarc {

// The record's name at the top of the destination folder. No entry is ever
// written there or below it.
constexpr std::string_view kSalvageRecordName = ".plexarc-salvage";

// True for a name (slashes as separators) that is the record's or lies below it.
bool IsReservedName(std::string_view name);

// What became of one entry. kWhole, kCut, kCrc, kRepaired and kPastGap are
// files written; the others were not written at all.
enum class EntryState {
    kWhole,     // every declared byte decoded, and the writer's CRC-32 matched
    kCut,       // its data ran out or its deflate stream broke: decoded bytes, then zeros
    kCrc,       // every declared byte decoded, but not the bytes the writer's CRC-32 was taken of
    kNameCut,   // its name runs past the end of the file
    kOutside,   // its name would land outside the destination folder
    kRefused,   // the file system refused the name, or something stood in its way
    kBudget,    // its folders would go past the folder budget
    kReserved,  // its name is the record's own
    kAbsent,    // the central directory lists it, but no local header of it was found
    kRepaired,  // its data was damaged, and the one change that gives the writer's CRC-32 undone
    kPastGap,   // decoded before its damage and again past it, the bytes in between zeros
};

struct SalvageNote {
    std::string name;  // as written (or as it would be written) under the destination folder
    EntryState state = EntryState::kWhole;
    uint64_t kept = 0;            // bytes decoded into the file, before any zeros
    uint64_t declared = 0;        // the size its writer gave (kept when none is known)
    std::optional<uint32_t> crc;  // the writer's CRC-32, when one is known
    uint64_t after = 0;           // past damage: the bytes proven after the gap
};

// A note for each name the central directory lists (folder entries aside)
// that no scanned entry has, backslashes read as slashes on both sides.
std::vector<SalvageNote> AbsentNotes(const CentralDirectory& directory,
                                     const std::vector<LocalEntry>& scanned);

// The record's text (see plexarc.h): the end's state, then one line per name,
// the last written entry of a name counting (the file on disk is its), or
// the last entry when none of that name was written.
// `restored` adds the line that says the entries were salvaged from the
// source with a line-ending conversion undone, and which.
std::string FormatSalvageRecord(bool endFound, LineEndingConversion restored,
                                const std::vector<SalvageNote>& notes);

// Removes a record an earlier salvage into destDir left, so that none speaks
// for this one until it writes its own. Best effort.
void RemoveSalvageRecord(const std::u16string& destDir);

// Writes `text` as the record in destDir (mode 0600, created afresh, never
// through a link). Returns 0, or the errno of the step that failed, in which
// case no record is left.
int WriteSalvageRecord(const std::u16string& destDir, const std::string& text);

}  // namespace plexarc
