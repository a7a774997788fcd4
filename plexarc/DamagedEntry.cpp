// DamagedEntry.cpp -- read a damaged entry's data, recover it, and put the result in its file
#include "DamagedEntry.h"

#include <unistd.h>

#include <vector>

#include "RecoverDeflated.h"
#include "platform/Files.h"

namespace plexarc {
namespace {

// The damage path holds one entry's data and output in memory (about five
// bytes per output byte): beyond this, the plain inflate's result stands.
constexpr uint64_t kMaxRecoveredSize = uint64_t(512) << 20;

bool ReadWhole(int fd, uint64_t offset, std::vector<unsigned char>* data) {
    return platform::ReadAt(fd, data->data(), data->size(), int64_t(offset)) == data->size();
}

bool Rewrite(int fd, const std::vector<unsigned char>& bytes) {
    return ::lseek(fd, 0, SEEK_SET) == 0 && platform::WriteAll(fd, bytes.data(), bytes.size()) &&
           ::ftruncate(fd, off_t(bytes.size())) == 0;
}

}  // namespace

void RecoverDamagedEntry(const DecodeContext& c, uint64_t dataOffset, uint64_t compressedSize,
                         int fd, Decoded* decoded) {
    const uint64_t declared = decoded->declared;
    if (fd < 0 || !decoded->crc || dataOffset > c.sourceSize ||
        compressedSize > c.sourceSize - dataOffset || compressedSize == 0 ||
        declared > kMaxRecoveredSize || declared / WriteBudget::kMaxExpansion > compressedSize) {
        return;
    }
    std::vector<unsigned char> data(compressedSize);
    if (!ReadWhole(c.sourceFd, dataOffset, &data)) {
        return;
    }
    RecoveredEntry r = RecoverDeflated(data, declared, *decoded->crc);
    if (r.outcome == RecoveredEntry::kNothing) {
        return;
    }
    // The bytes past those the plain inflate wrote are new writes.
    const uint64_t more = r.bytes.size() > decoded->written ? r.bytes.size() - decoded->written : 0;
    if (more > c.budget->Remaining()) {
        return;
    }
    c.budget->Take(more);
    errno = 0;
    if (!Rewrite(fd, r.bytes)) {
        decoded->writeError = errno != 0 ? errno : EIO;
        return;
    }
    decoded->written = r.bytes.size();
    decoded->before = r.before;
    decoded->after = r.after;
    switch (r.outcome) {
        case RecoveredEntry::kRepaired:
            decoded->state = EntryState::kRepaired;
            break;
        case RecoveredEntry::kPastGap:
            decoded->state = EntryState::kPastGap;
            break;
        default:
            decoded->state = EntryState::kCut;
            break;
    }
}

}  // namespace plexarc
