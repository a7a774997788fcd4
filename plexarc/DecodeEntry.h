// DecodeEntry.h -- decode one entry into its file and hold the bytes to its writer's CRC
#pragma once

#include <cstdint>
#include <optional>

#include "CentralDirectory.h"
#include "EntryDecoder.h"
#include "LocalHeader.h"
#include "SalvageRecord.h"
#include "WholeInflate.h"

namespace plexarc {

// What decoding an entry may draw on besides the entry itself.
struct DecodeContext {
    int sourceFd;
    uint64_t sourceSize;
    WriteBudget* budget;
    SearchAllowance* allowance;
};

struct Decoded {
    uint64_t written = 0;         // bytes now in the file
    uint64_t declared = 0;        // the size its writer gave (written, when none is known)
    std::optional<uint32_t> crc;  // the writer's CRC-32, when one is known
    EntryState state = EntryState::kWhole;
    int writeError = 0;
    // Recovered past damage: the bytes kept before it and proven after it.
    uint64_t before = 0;
    uint64_t after = 0;
    // For a whole deflated entry decoded in one piece: its complete deflate
    // stream in the source, which the packer may copy as it is.
    std::optional<RawDeflate> raw = std::nullopt;
};

// The writer's CRC-32 and size are the local header's; for an entry that
// leaves them to its data descriptor (APPNOTE 4.4.4 bit 3), the descriptor
// right after its data, else one that ends right at the next record, else the
// central directory's entry for it (`listed`, may be null). The entry is
// whole when every byte of that size was decoded and their CRC-32 matches; a
// streamed deflated entry whose writer's values are nowhere is whole when its
// deflate stream ended, a streamed stored one never.
// `nextRecord` is where the next record after the entry's data starts: the
// next local header, else the central directory when it was found after the
// entry, else the end of the file.
Decoded DecodeEntry(const DecodeContext& context, const LocalEntry& entry, uint64_t nextRecord,
                    const CentralEntry* listed, int fd);

// The size and CRC-32 an entry's writer gave, as far as they are known without
// decoding it: for a note on an entry that is not written.
Decoded DeclaredOf(const LocalEntry& entry, const CentralEntry* listed);

}  // namespace plexarc
