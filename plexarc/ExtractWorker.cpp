// ExtractWorker.cpp -- write every scanned entry under the destination folder
//
// Entries are handled one at a time, in file order, each streamed through
// fixed buffers. Decoded bytes are written first for all entries; only then are
// short files padded with zeros up to their declared sizes, so that a damaged
// header's huge declared size can use up the write budget only after every
// entry's real data is on disk.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <unordered_map>
#include <unordered_set>

#include "CSalvageJob.h"
#include "EntryDecoder.h"
#include "EntryName.h"
#include "PackingList.h"
#include "platform/Utf16.h"

namespace plexarc {
namespace {

// A file written shorter than its declared size; padded after the last entry.
struct Padding {
    std::string path;
    uint64_t written;
    uint64_t declared;
};

struct Extraction {
    const std::vector<LocalEntry>& entries;
    int sourceFd;
    uint64_t sourceSize;
    std::string destDir;  // UTF-8 form of the job's destDir
    WriteBudget budget;
    SearchAllowance allowance;
    std::unordered_set<std::string> foldersMade;
    std::vector<Padding> paddings;
};

// Makes the folders on the entry's path, each one inside the one before it,
// reached through that folder's descriptor. Making each by its full path would
// make the kernel walk every earlier component again, and keeping every prefix
// would keep as many copies of the name: both grow with the square of the depth,
// and a 64 KB name of one-letter folders would cost half a minute and 2 GB. A
// folder whose path would not fit in PATH_MAX is not made: no file could be
// opened in it by its path, and whoever walks the folder by path could not
// reach it.
void MakeFolders(Extraction& x, const std::string& name) {
    const size_t lastSlash = name.rfind('/');
    // All the folders above the deepest one are made with it, so it alone is
    // remembered: one string per folder of files, however deep.
    if (lastSlash == std::string::npos || !x.foldersMade.insert(name.substr(0, lastSlash)).second) {
        return;
    }
    int at = AT_FDCWD;
    platform::UniqueFd folderFd;
    std::string component = x.destDir;  // destDir is a plain prefix of the first folder's path
    size_t pathLength = x.destDir.size();
    for (const std::string_view folder : FoldersOnPath(name)) {
        pathLength += folder.size();
        if (pathLength >= PATH_MAX) {
            return;  // the entry's file cannot be opened either; the packer lists it as a folder
        }
        component += folder;
        ::mkdirat(at, component.c_str(), 0777);  // a failure shows when the file is written
        folderFd =
            platform::UniqueFd(::openat(at, component.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!folderFd.IsOpen()) {
            return;
        }
        at = folderFd.Get();
        component.clear();
        pathLength += 1;  // the separator before the next folder
    }
}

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
};

// Decodes entry `index` into the open file.
Decoded DecodeInto(Extraction& x, size_t index, int fd) {
    const LocalEntry& entry = x.entries[index];
    const LocalHeader& h = entry.header;
    const uint64_t dataOffset = DataOffset(entry);
    if (SizesInDescriptor(h)) {
        OutputSink sink(fd, OutputSink::kUnlimited, &x.budget);
        if (h.compressionMethod == kMethodDeflated) {
            InflateRange(x.sourceFd, dataOffset, UINT64_MAX, x.sourceSize, sink);
        } else if (h.compressionMethod == kMethodStored) {
            const uint64_t length =
                FindStoredDataLength(x.sourceFd, dataOffset, NextHeaderOffset(x, index, dataOffset),
                                     x.sourceSize, &x.allowance);
            CopyRange(x.sourceFd, dataOffset, length, x.sourceSize, sink);
        }
        return {sink.Written(), sink.Written()};
    }
    OutputSink sink(fd, h.uncompressedSize, &x.budget);
    if (h.compressionMethod == kMethodDeflated) {
        InflateRange(x.sourceFd, dataOffset, h.compressedSize, x.sourceSize, sink);
    } else if (h.compressionMethod == kMethodStored) {
        CopyRange(x.sourceFd, dataOffset, std::min(h.compressedSize, h.uncompressedSize),
                  x.sourceSize, sink);
    }
    // Any other method decodes nothing; the file is all padding.
    return {sink.Written(), h.uncompressedSize};
}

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
    MakeFolders(x, name);
    if (IsFolderEntryName(name)) {
        return;
    }
    const std::string path = x.destDir + name;
    platform::UniqueFd fd(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (!fd.IsOpen()) {
        return;  // the entry stays recorded; the packer makes it a folder entry
    }
    const Decoded decoded = DecodeInto(x, index, fd.Get());
    x.paddings.push_back({path, decoded.written, decoded.declared});
}

// Extends short files with zeros (sparse where the file system allows) up to
// their declared sizes, within what is left of the budget. Only the last entry
// written to a path counts: an earlier one of the same name was overwritten.
void PadShortFiles(Extraction& x) {
    std::unordered_map<std::string, size_t> lastWriter;
    for (size_t i = 0; i < x.paddings.size(); ++i) {
        lastWriter[x.paddings[i].path] = i;
    }
    for (size_t i = 0; i < x.paddings.size(); ++i) {
        const Padding& pad = x.paddings[i];
        if (lastWriter[pad.path] != i || pad.written >= pad.declared) {
            continue;
        }
        const uint64_t granted = x.budget.Take(pad.declared - pad.written);
        if (granted == 0) {
            continue;
        }
        platform::UniqueFd fd(::open(pad.path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW));
        if (fd.IsOpen() && ::ftruncate(fd.Get(), off_t(pad.written + granted)) != 0) {
            // best effort: the file keeps its decoded bytes without the zeros
        }
    }
}

}  // namespace

void ExtractWorker(CSalvageJob* job) noexcept {
    PackingList& list = ThePackingList();
    try {
        const uint64_t sourceSize = uint64_t(job->sourceSize < 0 ? 0 : job->sourceSize);
        Extraction x{job->entries,
                     job->source.Get(),
                     sourceSize,
                     platform::Utf16ToUtf8(job->destDir),
                     WriteBudget(sourceSize),
                     SearchAllowance{2 * sourceSize + (16u << 20)},
                     {},
                     {}};
        for (size_t i = 0; i < x.entries.size(); ++i) {
            ExtractEntry(x, i, list, job->destDir);
        }
        PadShortFiles(x);
        AddPackageParts(list, job->destDir);
    } catch (...) {
        // Out of memory mid-pass: what was recorded so far stays recorded.
    }
}

}  // namespace plexarc
