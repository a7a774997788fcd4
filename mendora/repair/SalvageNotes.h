// SalvageNotes.h -- read what the salvage recorded about the files it cut or found damaged
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace mendora {

// The salvage record's name at the top of the workspace (plexarc.h); it is no
// part.
inline constexpr std::u16string_view kSalvageRecordName = u".plexarc-salvage";

// What the salvage's record says of one file that is not whole.
struct SalvageNote {
    enum State { kCut, kCrc, kNameCut } state = kCut;
    uint64_t kept = 0;      // bytes really decoded, before the salvage's zeros
    uint64_t declared = 0;  // the size the entry's header declares
};

// The notes by file name relative to the workspace, decoded as ScanFolder
// decodes names. Empty when there is no record (an older library, or one it
// could not write): every file is then taken as whole, as before. Lines it
// does not understand are skipped.
std::unordered_map<std::u16string, SalvageNote> ReadSalvageNotes(const std::u16string& workDir);

// The record's path for the workspace `workDir`.
std::string SalvageRecordOf(const std::u16string& workDir);

// Removes the record of the salvage into `workDir`, which names the user's
// parts: done whenever the workspace is emptied.
void RemoveSalvageNotes(const std::u16string& workDir);

}  // namespace mendora
