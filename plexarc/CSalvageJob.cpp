// CSalvageJob.cpp -- measure, scan, and extract on a worker thread
#include "CSalvageJob.h"

#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <thread>

#include "LineEndings.h"
#include "NestedEntries.h"
#include "PackingList.h"
#include "SalvageRecord.h"
#include "ScanLocalHeaders.h"
#include "platform/Utf16.h"

namespace plexarc {
namespace {

// Putting back lost 0D bytes holds the package in memory twice over.
constexpr uint64_t kMaxLfRestoredSize = uint64_t(1) << 30;

// The package at `fd` with its lost 0D bytes put back, written to `outFd`.
std::optional<uint64_t> PutBackCrs(int fd, uint64_t size, int outFd) {
    std::vector<unsigned char> in(size);
    if (platform::ReadAt(fd, in.data(), in.size(), 0) != in.size()) {
        return std::nullopt;
    }
    const std::optional<std::vector<unsigned char>> out = PutBackCarriageReturns(in);
    if (!out || !platform::WriteAll(outFd, out->data(), out->size())) {
        return std::nullopt;
    }
    return out->size();
}

}  // namespace

CSalvageJob::CSalvageJob(const char16_t* sourcePathArg, const char16_t* destDirArg) {
    ThePackingList().Clear();
    sourcePath = sourcePathArg;
    destDir = destDirArg;
    const std::string path = platform::Utf16ToUtf8(sourcePath);
    errno = 0;
    source = platform::OpenRegularFile(path);
    if (!source.IsOpen()) {
        // Opened, but not a regular file, sets no errno.
        openError = errno != 0 ? errno : platform::IsFolder(path) ? EISDIR : EINVAL;
    }
}

bool CSalvageJob::Run() {
    if (!source.IsOpen()) {
        error = openError;
        return false;
    }
    // A record left by an earlier salvage into the same folder must not speak
    // for this one, which writes its own only when the extraction completes.
    RemoveSalvageRecord(destDir);
    // Positions are 64-bit throughout, so a source of any size is scanned.
    sourceSize = platform::FileSize(source.Get()).value_or(-1);
    try {
        // Read once, before the scan: a directory not where the end says is
        // what a line-ending conversion leaves.
        CentralDirectory atEnd =
            ReadCentralDirectory(source.Get(), uint64_t(std::max<int64_t>(sourceSize, 0)));
        if (!atEnd.found) {
            RestoreLineEndings(&atEnd);
        }
        std::vector<LocalEntry> scanned = ScanLocalHeaders(
            source.Get(), sourceSize, atEnd.found ? std::optional(atEnd.offset) : std::nullopt);
        DropNestedEntries(atEnd, &scanned);
        if (!scanned.empty()) {
            directory = std::move(atEnd);
        }
        ExtractEntries(std::move(scanned));
    } catch (const std::bad_alloc&) {
        error = ENOMEM;
        return false;
    }
    if (writeError != 0) {
        // The folder holds a part of the package at best: nothing is left
        // for icompress() to pack as if it were the whole.
        ThePackingList().Clear();
        error = writeError;
        return false;
    }
    return true;
}

void CSalvageJob::RestoreLineEndings(CentralDirectory* atEnd) {
    if (sourceSize <= 0) {
        return;
    }
    const uint64_t size = uint64_t(sourceSize);
    LineEndingConversion conversion = LooksConverted(source.Get(), size);
    if (conversion == LineEndingConversion::kToLf && size > kMaxLfRestoredSize) {
        conversion = LineEndingConversion::kNone;
    }
    if (conversion == LineEndingConversion::kNone) {
        return;
    }
    platform::UniqueFd restored(::memfd_create("plexarc-restored", MFD_CLOEXEC));
    if (!restored.IsOpen()) {
        return;  // no restoring: the source is salvaged as it is
    }
    const std::optional<uint64_t> restoredSize =
        conversion == LineEndingConversion::kToCrlf
            ? UndoCrlf(source.Get(), size, restored.Get())
            : PutBackCrs(source.Get(), size, restored.Get());
    if (!restoredSize) {
        return;
    }
    // Taken only when the restored bytes put the directory where the end
    // says: the layout of the whole package is then the writer's.
    CentralDirectory restoredEnd = ReadCentralDirectory(restored.Get(), *restoredSize);
    if (!restoredEnd.found) {
        return;
    }
    *atEnd = std::move(restoredEnd);
    source = std::move(restored);
    sourceSize = int64_t(*restoredSize);
    restoredLineEndings = conversion;
}

void CSalvageJob::ExtractEntries(std::vector<LocalEntry> scanned) {
    if (scanned.empty()) {
        return;
    }
    entries = std::move(scanned);
    try {
        std::thread worker(ExtractWorker, this);
        worker.join();
    } catch (const std::system_error&) {
        // No worker could be started: nothing is written and the list stays
        // empty, which the caller sees as a package with no entries.
    }
}

}  // namespace plexarc
