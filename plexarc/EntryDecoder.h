// EntryDecoder.h -- turn an entry's stored bytes into its contents, in bounded memory
//
// Every decoder streams through fixed buffers (well under a megabyte in use,
// whatever sizes the header declares) into an OutputSink, which cuts the
// output at the entry's size and at the extraction's WriteBudget.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "DataDescriptor.h"
#include "WriteBudget.h"

namespace plexarc {

class OutputSink {
public:
    static constexpr uint64_t kUnlimited = UINT64_MAX;

    // Writes to `fd` (which may be -1: bytes are then counted but dropped), at
    // most `limit` bytes, each of them granted by `budget`.
    OutputSink(int fd, uint64_t limit, WriteBudget* budget)
        : fd_(fd), limit_(limit), budget_(budget) {}

    // Returns false once the sink wants no more bytes: the limit or the budget
    // is reached, or the file could not be written.
    bool Write(const unsigned char* data, size_t length);
    // As Write, for the whole of an entry whose CRC-32 the caller has just
    // taken: it is not computed again.
    bool WriteChecked(const unsigned char* data, size_t length, uint32_t crc);
    bool WantsMore() const { return !full_; }
    uint64_t Written() const { return written_; }
    // CRC-32 of the bytes written so far, to tell a whole entry from a damaged one.
    uint32_t Crc() const { return crc_; }
    // The errno of a write that failed (no space, quota, file size limit, I/O
    // error), 0 while every write succeeded.
    int WriteError() const { return writeError_; }

private:
    bool Put(const unsigned char* data, size_t length, const uint32_t* knownCrc);

    int fd_;
    uint64_t limit_;
    WriteBudget* budget_;
    uint64_t written_ = 0;
    uint32_t crc_ = 0;
    bool full_ = false;
    int writeError_ = 0;
};

// Decoded bytes reach the sink in pieces of at most this many bytes.
constexpr size_t kDecodeChunk = 128 * 1024;

struct InflateResult {
    uint64_t inputUsed = 0;    // compressed bytes the decoder consumed
    bool streamEnded = false;  // the deflate stream's last block was decoded
};

// Inflates the raw deflate data that starts at `offset`, reading no more than
// `maxInput` bytes and never past `sourceSize`. Stops at the end of the deflate
// stream, at corrupt data (keeping what was decoded before it), when the input
// runs out, or when the sink is full.
InflateResult InflateRange(int fd, uint64_t offset, uint64_t maxInput, uint64_t sourceSize,
                           OutputSink& sink);

// Copies `length` bytes from `offset` (fewer if the source ends first).
void CopyRange(int fd, uint64_t offset, uint64_t length, uint64_t sourceSize, OutputSink& sink);

// Shared allowance for descriptor searches that go past the next local header,
// so that a file of many stored streamed entries cannot make the searches
// quadratic.
struct SearchAllowance {
    uint64_t remaining;
};

// For a stored entry whose sizes sit in a data descriptor: the descriptor that
// ends its data. APPNOTE 4.3.9: the descriptor (optionally signed 50 4B 07 08)
// holds the CRC-32 and the sizes of the bytes before it, 4 or (ZIP64) 8 bytes
// each. The data ends at the first place where such a descriptor matches both
// the length and the CRC of the bytes before it. The search covers the bytes
// up to `nextHeader` and, within `allowance`, beyond it. Nullopt when no
// descriptor matches.
std::optional<DataDescriptor> FindStoredDescriptor(int fd, uint64_t dataOffset, uint64_t nextHeader,
                                                   uint64_t sourceSize, SearchAllowance* allowance);

// Where a streamed stored entry's data ends, and the descriptor that says so.
struct StoredSpan {
    uint64_t length = 0;
    std::optional<DataDescriptor> descriptor;  // the writer's CRC and size, when found
};

// As FindStoredDescriptor; without a match, a descriptor that ends right at
// `nextRecord` (the next header or the central directory) and gives the length
// up to itself ends the data, its CRC then saying the data is not the
// writer's; without one, the data runs to `nextRecord`, its writer unknown.
StoredSpan FindStoredSpan(int fd, uint64_t dataOffset, uint64_t nextRecord, uint64_t sourceSize,
                          SearchAllowance* allowance);

// CRC-32 of `length` bytes at `offset`; nullopt when the source ends first.
std::optional<uint32_t> Crc32OfRange(int fd, uint64_t offset, uint64_t length, uint64_t sourceSize);

}  // namespace plexarc
