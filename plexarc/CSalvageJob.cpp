// CSalvageJob.cpp -- measure, scan, and extract on a worker thread
#include "CSalvageJob.h"

#include <system_error>
#include <thread>

#include "PackingList.h"
#include "ScanLocalHeaders.h"
#include "platform/Utf16.h"

namespace plexarc {

CSalvageJob::CSalvageJob(const char16_t* sourcePathArg, const char16_t* destDirArg) {
    ThePackingList().Clear();
    sourcePath = sourcePathArg;
    destDir = destDirArg;
    source = platform::OpenRegularFile(platform::Utf16ToUtf8(sourcePath));
}

bool CSalvageJob::Run() {
    if (!source.IsOpen()) {
        return false;
    }
    // Positions are 64-bit throughout, so a source of any size is scanned.
    sourceSize = platform::FileSize(source.Get()).value_or(-1);
    try {
        ExtractEntries(ScanLocalHeaders(source.Get(), sourceSize));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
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
