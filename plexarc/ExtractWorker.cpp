// ExtractWorker.cpp -- write every scanned entry under the destination folder
//
// Entries are handled one at a time, in file order, each streamed through
// fixed buffers. Decoded bytes are written first for all entries; only then are
// short files padded with zeros up to their declared sizes, so that a damaged
// header's huge declared size can use up the write budget only after every
// entry's real data is on disk. Last comes the salvage record: a note on every
// entry met, written or not, and on every entry the central directory lists
// that was not met.
//
// An entry whose file cannot be created (a name the file system refuses, a
// folder in the way, the folder budget spent) is that entry's loss: it is noted
// and the pass goes on. Running out of room while writing (no space, quota, the
// file size limit, an I/O error) is not: every later entry would be cut short
// or lost the same way, and padding would fill the holes with zeros. The pass
// stops at once and reports the errno, and decompress() fails; so does it when
// the record cannot be written.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <unordered_map>

#include "CSalvageJob.h"
#include "CarriedEntry.h"
#include "DecodeEntry.h"
#include "DestinationFolder.h"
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

// A file written shorter than its declared size is padded after the last entry.
struct Padding {
    std::string name;
    uint64_t written;
    uint64_t declared;
};

struct Extraction {
    const std::vector<LocalEntry>& entries;
    const CentralDirectory& directory;
    // The directory's entries by their local header's offset, to find the
    // writer's CRC of a streamed entry whose descriptor is gone.
    std::vector<std::pair<uint64_t, const CentralEntry*>> listedAt;
    int sourceFd;
    uint64_t sourceSize;
    DestinationFolder dest;
    WriteBudget budget;
    SearchAllowance allowance;
    std::vector<Padding> paddings;
    std::vector<SalvageNote> notes;  // one per entry met, in file order
    int failure = 0;                 // errno of the write that stopped the pass
};

std::vector<std::pair<uint64_t, const CentralEntry*>> ListedAt(const CentralDirectory& directory) {
    std::vector<std::pair<uint64_t, const CentralEntry*>> listed;
    listed.reserve(directory.entries.size());
    for (const CentralEntry& entry : directory.entries) {
        listed.emplace_back(entry.localHeaderOffset, &entry);
    }
    std::sort(listed.begin(), listed.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    return listed;
}

// The directory's entry for the local header `entry`: same offset, same name.
const CentralEntry* ListedEntry(const Extraction& x, const LocalEntry& entry) {
    const auto it =
        std::lower_bound(x.listedAt.begin(), x.listedAt.end(), entry.offset,
                         [](const auto& listed, uint64_t offset) { return listed.first < offset; });
    if (it == x.listedAt.end() || it->first != entry.offset ||
        it->second->name != entry.header.name) {
        return nullptr;
    }
    return it->second;
}

uint64_t NextRecordOffset(const Extraction& x, size_t index, uint64_t dataOffset) {
    for (size_t k = index + 1; k < x.entries.size(); ++k) {
        if (x.entries[k].offset >= dataOffset) {
            return x.entries[k].offset;
        }
    }
    if (x.directory.found && x.directory.offset >= dataOffset) {
        return x.directory.offset;
    }
    return x.sourceSize;
}

EntryState StateOfRefusal(int error) {
    return error == DestinationFolder::kOverBudget ? EntryState::kBudget : EntryState::kRefused;
}

// The note on an entry that is not written.
void NoteUnwritten(Extraction& x, const LocalEntry& entry, std::string name, EntryState state) {
    const Decoded declared = DeclaredOf(entry, ListedEntry(x, entry));
    x.notes.push_back({std::move(name), state, 0, declared.declared, declared.crc});
}

// Why an entry with this name is not written, if it is not.
std::optional<EntryState> Unwritable(const Extraction& x, const LocalEntry& entry,
                                     const std::string& name) {
    // A name that runs past the end of the file is the damage's, not a
    // writer's: "ppt/slides/slide1.xml" cut to "ppt/" is no folder entry.
    if (entry.offset + kLocalHeaderFixedSize + entry.header.nameLength > x.sourceSize) {
        return EntryState::kNameCut;
    }
    if (!IsContainedName(entry.header.name)) {
        return EntryState::kOutside;
    }
    if (IsReservedName(name)) {
        return EntryState::kReserved;
    }
    return std::nullopt;
}

// Writes one entry; sets x.failure when the destination ran out of room.
void ExtractEntry(Extraction& x, size_t index, PackingList& list, const std::u16string& destDir) {
    const LocalEntry& entry = x.entries[index];
    const std::string name = WithForwardSlashes(entry.header.name);
    if (name.empty() || entry.offset + kLocalHeaderFixedSize > x.sourceSize) {
        return;  // no name, or a header cut before its name: nothing to write or tell
    }
    if (const std::optional<EntryState> state = Unwritable(x, entry, name)) {
        NoteUnwritten(x, entry, name, *state);
        return;
    }
    if (IsFolderEntryName(name)) {
        // Folder entries are packed as such while they stand; the record
        // does not list them.
        const int error = x.dest.MakeFolders(name);
        x.failure = IsResourceError(error) ? error : 0;
        if (error == 0) {
            list.Append(platform::Utf8ToUtf16(name), destDir + platform::Utf8ToUtf16(name),
                        ListedKind::kFolder);
        }
        return;
    }
    OpenedFile file = x.dest.CreateFile(name);
    if (!file.fd.IsOpen()) {
        x.failure = IsResourceError(file.error) ? file.error : 0;
        NoteUnwritten(x, entry, name, StateOfRefusal(file.error));
        return;
    }
    const std::u16string name16 = platform::Utf8ToUtf16(name);
    list.Append(name16, destDir + name16, ListedKind::kFile);
    const DecodeContext context{x.sourceFd, x.sourceSize, &x.budget, &x.allowance};
    const Decoded decoded =
        DecodeEntry(context, entry, NextRecordOffset(x, index, DataOffset(entry)),
                    ListedEntry(x, entry), file.fd.Get());
    if (decoded.raw && decoded.crc) {
        if (const auto carried = MarkCarried(file.fd.Get(), list.Size(), *decoded.raw,
                                             decoded.written, *decoded.crc)) {
            list.CarryLast(*carried);
        }
    }
    // Some file systems (NFS, FUSE) report a failed write only when the file
    // is closed.
    const int closeError = ::close(file.fd.Release()) != 0 ? errno : 0;
    if (decoded.writeError != 0 || IsResourceError(closeError)) {
        x.failure = decoded.writeError != 0 ? decoded.writeError : closeError;
        return;
    }
    x.paddings.push_back({name, decoded.written, decoded.declared});
    // Past damage, what was kept before it stands apart from what came after.
    const bool gap = decoded.state == EntryState::kPastGap;
    x.notes.push_back({name, decoded.state, gap ? decoded.before : decoded.written,
                       decoded.declared, decoded.crc, gap ? decoded.after : 0});
}

// Extends short files with zeros (sparse where the file system allows) up to
// their declared sizes, within what is left of the budget. Only the last entry
// written to a path counts: an earlier one of the same name was overwritten.
void PadShortFiles(Extraction& x) {
    std::unordered_map<std::string_view, size_t> lastWriter(x.paddings.size());
    for (size_t i = 0; i < x.paddings.size(); ++i) {
        lastWriter[x.paddings[i].name] = i;
    }
    for (size_t i = 0; i < x.paddings.size() && x.failure == 0; ++i) {
        const Padding& pad = x.paddings[i];
        if (lastWriter[pad.name] != i || pad.written >= pad.declared) {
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
                     job->directory,
                     ListedAt(job->directory),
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
        if (x.failure == 0) {
            std::vector<SalvageNote> absent = AbsentNotes(job->directory, job->entries);
            x.notes.insert(x.notes.end(), std::make_move_iterator(absent.begin()),
                           std::make_move_iterator(absent.end()));
            x.failure = WriteSalvageRecord(
                job->destDir,
                FormatSalvageRecord(job->directory.found, job->restoredLineEndings, x.notes));
        }
        if (x.failure != 0) {
            job->writeError = x.failure;
            return;
        }
        AddPackageParts(list, job->destDir);
        list.source.Note(platform::Utf16ToUtf8(job->sourcePath), job->source.Get());
    } catch (...) {
        // Out of memory mid-pass: no record, and the salvage fails.
        job->writeError = ENOMEM;
    }
}

}  // namespace plexarc
