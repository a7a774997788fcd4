// CarriedEntry.h -- a proven entry's deflate stream, carried from the salvage to the packer
//
// A whole deflated entry decoded in one piece is one complete deflate stream
// whose output has its writer's size and CRC-32. Packing it again would
// re-read its file, take the CRC once more and deflate it anew; copying the
// stream from the source instead gives a reader the same bytes. That holds
// only while the file in the workspace is as the salvage wrote it (a repair
// may rewrite it between the two calls) and the source is unchanged.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>

#include "WholeInflate.h"
#include "platform/Files.h"

namespace plexarc {

struct CarriedEntry {
    RawDeflate raw;
    uint64_t size = 0;  // the decoded bytes, as many as the file holds
    uint32_t crc = 0;
    // The file the salvage wrote, and the modification time it gave it (see
    // MarkCarried).
    uint64_t device = 0;
    uint64_t inode = 0;
    timespec mark{};
};

// Gives the file just written to `fd` a modification time no write can
// produce, one of its own (`serial` tells the entries apart), and returns
// what the packer needs to copy the stream instead. Nullopt when the file
// cannot be marked or examined (it is then packed from its contents).
std::optional<CarriedEntry> MarkCarried(int fd, uint64_t serial, const RawDeflate& raw,
                                        uint64_t size, uint32_t crc);

// Whether the file whose stat is `st` is still the one the salvage wrote: the
// same file, its size, its mark. Every write sets the modification time to
// the present, and a file put in its place is another file.
bool StillAsSalvaged(const struct stat& st, const CarriedEntry& carried);

// Whether the file's modification time is a mark: the packer then dates its
// entry to the present, as it dates every other file's.
bool HasMark(const struct stat& st);

// The source the streams are copied from, as the salvage left it: its path
// and state. The salvage closes the source when it returns (a caller may
// then move or delete it); the packer opens it again and uses it only while
// it is the same file, unchanged.
struct CarrySource {
    std::string path;  // empty: nothing to carry from
    struct stat state {};

    // Notes the source open at `fd`; leaves nothing noted when it cannot be examined.
    void Note(const std::string& sourcePath, int fd);
    // The noted source, opened again; closed when it is gone or changed.
    platform::UniqueFd Reopen() const;
};

}  // namespace plexarc
