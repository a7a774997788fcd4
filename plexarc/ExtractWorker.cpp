// ExtractWorker.cpp -- write every scanned entry under the destination folder
//
// Entries are handled one at a time, in file order, each streamed through
// fixed buffers. Decoded bytes are written first for all entries; only then are
// short files padded with zeros up to their declared sizes, so that a damaged
// header's huge declared size can use up the write budget only after every
// entry's real data is on disk.
//
// An entry whose file cannot be created (a name the file system refuses, a
// folder in the way) is that entry's loss: it stays recorded and the pass goes
// on. Running out of room while writing (no space, quota, the file size limit,
// an I/O error) is not: every later entry would be cut short or lost the same
// way, and padding would fill the holes with zeros. The pass stops at once and
// reports the errno, and decompress() fails.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <unordered_map>

#include "CSalvageJob.h"
#include "DestinationFolder.h"
#include "EntryDecoder.h"
#include "EntryName.h"
#include "PackingList.h"
#include "SalvageRecord.h"
#include "platform/Utf16.h"

namespace plexarc {
namespace {

// Errors that say the destination has run out of something, not that one
// name was refused.
bool IsResourceError(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
        case EIO:
        case EROFS:
        case ENOMEM:
        case EMFILE:
        case ENFILE:
            return true;
        default:
            return false;
    }
}

// Every file written, with what it lost; one written shorter than its declared
// size is padded after the last entry.
struct Padding {
    std::string name;
    uint64_t written;
    uint64_t declared;
    EntryState state;
};

struct Extraction {
    const std::vector<LocalEntry>& entries;
    int sourceFd;
    uint64_t sourceSize;
    DestinationFolder dest;
    WriteBudget budget;
    SearchAllowance allowance;
    std::vector<Padding> paddings;
    std::vector<SalvageNote> notes;  // one per file written, the last writer's
    int failure = 0;                 // errno of the write that stopped the pass
};

uint64_t NextHeaderOffset(const Extraction& x, size_t index, uint64_t dataOffset) {
    for (size_t k = index + 1; k < x.entries.size(); ++k) {
        if (x.entries[k].offset >= dataOffset) {
            return x.entries[k].offset;
        }
    }
    return x.sourceSize;
}

struct Decoded {
    uint64_t written;  // bytes now in the file
    uint64_t
        declared;  // the size it should reach (the size decoded, when the header declares none)
    int writeError;
    EntryState state = EntryState::kWhole;
};

// Cut when fewer bytes came than declared; else a CRC that does not match the
// header's says the bytes are not the ones written. Sizes in a data descriptor
// leave only the deflate stream's end to go by (the descriptor may be damaged
// or gone with the rest).
EntryState StateOf(const LocalHeader& h, const OutputSink& sink, bool streamEnded) {
    if (SizesInDescriptor(h)) {
        const bool broken = h.compressionMethod == kMethodDeflated && !streamEnded;
        return broken ? EntryState::kCut : EntryState::kWhole;
    }
    if (sink.Written() < h.uncompressedSize) {
        return EntryState::kCut;
    }
    return sink.Crc() == h.crc32 ? EntryState::kWhole : EntryState::kCrc;
}

// Decodes entry `index` into the open file.
Decoded DecodeInto(Extraction& x, size_t index, int fd) {
    const LocalEntry& entry = x.entries[index];
    const LocalHeader& h = entry.header;
    const uint64_t dataOffset = DataOffset(entry);
    if (SizesInDescriptor(h)) {
        OutputSink sink(fd, OutputSink::kUnlimited, &x.budget);
        bool streamEnded = false;
        if (h.compressionMethod == kMethodDeflated) {
            streamEnded =
                InflateRange(x.sourceFd, dataOffset, UINT64_MAX, x.sourceSize, sink).streamEnded;
        } else if (h.compressionMethod == kMethodStored) {
            const uint64_t length =
                FindStoredDataLength(x.sourceFd, dataOffset, NextHeaderOffset(x, index, dataOffset),
                                     x.sourceSize, &x.allowance);
            CopyRange(x.sourceFd, dataOffset, length, x.sourceSize, sink);
        }
        return {sink.Written(), sink.Written(), sink.WriteError(), StateOf(h, sink, streamEnded)};
    }
    OutputSink sink(fd, h.uncompressedSize, &x.budget);
    if (h.compressionMethod == kMethodDeflated) {
        InflateRange(x.sourceFd, dataOffset, h.compressedSize, x.sourceSize, sink);
    } else if (h.compressionMethod == kMethodStored) {
        CopyRange(x.sourceFd, dataOffset, std::min(h.compressedSize, h.uncompressedSize),
                  x.sourceSize, sink);
    }
    // Any other method decodes nothing; the file is all padding.
    return {sink.Written(), h.uncompressedSize, sink.WriteError(), StateOf(h, sink, true)};
}

// Writes one entry; sets x.failure when the destination ran out of room.
void ExtractEntry(Extraction& x, size_t index, PackingList& list, const std::u16string& destDir) {
    const std::string& stored = x.entries[index].header.name;
    if (!IsContainedName(stored)) {
        return;  // neither recorded nor written: it would land outside destDir
    }
    const std::string name = WithForwardSlashes(stored);
    std::u16string name16 = platform::Utf8ToUtf16(name);
    list.Append(name16, destDir + name16);
    if (name.empty()) {
        return;  // the path is destDir itself; there is nothing to write
    }
    if (IsFolderEntryName(name)) {
        const int error = x.dest.MakeFolders(name);
        x.failure = IsResourceError(error) ? error : 0;
        return;
    }
    OpenedFile file = x.dest.CreateFile(name);
    if (!file.fd.IsOpen()) {
        // A refused name leaves the entry recorded; the packer makes it a
        // folder entry.
        x.failure = IsResourceError(file.error) ? file.error : 0;
        return;
    }
    list.MarkLastWritten();
    const Decoded decoded = DecodeInto(x, index, file.fd.Get());
    // Some file systems (NFS, FUSE) report a failed write only when the file
    // is closed.
    const int closeError = ::close(file.fd.Release()) != 0 ? errno : 0;
    if (decoded.writeError != 0 || IsResourceError(closeError)) {
        x.failure = decoded.writeError != 0 ? decoded.writeError : closeError;
        return;
    }
    // A name that runs past the end of the file is the damage's, not a writer's.
    const LocalEntry& entry = x.entries[index];
    const bool nameCut =
        entry.offset + kLocalHeaderFixedSize + entry.header.nameLength > x.sourceSize;
    x.paddings.push_back(
        {name, decoded.written, decoded.declared, nameCut ? EntryState::kNameCut : decoded.state});
}

// Extends short files with zeros (sparse where the file system allows) up to
// their declared sizes, within what is left of the budget. Only the last entry
// written to a path counts: an earlier one of the same name was overwritten.
void PadShortFiles(Extraction& x) {
    std::unordered_map<std::string, size_t> lastWriter;
    for (size_t i = 0; i < x.paddings.size(); ++i) {
        lastWriter[x.paddings[i].name] = i;
    }
    for (size_t i = 0; i < x.paddings.size() && x.failure == 0; ++i) {
        const Padding& pad = x.paddings[i];
        if (lastWriter[pad.name] != i) {
            continue;
        }
        x.notes.push_back({pad.name, pad.state, pad.written, pad.declared});
        if (pad.written >= pad.declared) {
            continue;
        }
        const uint64_t granted = x.budget.Take(pad.declared - pad.written);
        if (granted == 0) {
            continue;
        }
        const OpenedFile file = x.dest.OpenFile(pad.name);
        if (file.fd.IsOpen() && ::ftruncate(file.fd.Get(), off_t(pad.written + granted)) != 0 &&
            IsResourceError(errno)) {
            x.failure = errno;
        }
    }
}

// The writes below may meet the file size limit, whose signal would end the
// whole process; blocked in this thread, it turns into EFBIG, and the pending
// signal ends with the thread. Only this thread's mask changes: the library
// leaves the process's signal dispositions to the program.
void BlockFileSizeSignal() {
    sigset_t fileSize;
    sigemptyset(&fileSize);
    sigaddset(&fileSize, SIGXFSZ);
    pthread_sigmask(SIG_BLOCK, &fileSize, nullptr);
}

}  // namespace

void ExtractWorker(CSalvageJob* job) noexcept {
    BlockFileSizeSignal();
    PackingList& list = ThePackingList();
    try {
        const uint64_t sourceSize = uint64_t(job->sourceSize < 0 ? 0 : job->sourceSize);
        Extraction x{job->entries,
                     job->source.Get(),
                     sourceSize,
                     DestinationFolder(platform::Utf16ToUtf8(job->destDir)),
                     WriteBudget(sourceSize),
                     SearchAllowance{2 * sourceSize + (16u << 20)},
                     {},
                     {}};
        for (size_t i = 0; i < x.entries.size() && x.failure == 0; ++i) {
            ExtractEntry(x, i, list, job->destDir);
        }
        PadShortFiles(x);
        if (x.failure != 0) {
            job->writeError = x.failure;
            return;
        }
        WriteSalvageRecord(job->destDir, x.notes);
        AddPackageParts(list, job->destDir);
    } catch (...) {
        // Out of memory mid-pass: what was recorded so far stays recorded.
    }
}

}  // namespace plexarc
