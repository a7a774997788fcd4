// CSalvageJob.h -- one salvage of a damaged package into a folder
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CentralDirectory.h"
#include "LineEndings.h"
#include "LocalHeader.h"
#include "platform/Files.h"

namespace plexarc {

// The state of one decompress() call: created, run and released within it.
class CSalvageJob {
public:
    // Empties the process-wide packing list, copies both strings and opens the
    // source for reading.
    CSalvageJob(const char16_t* sourcePathArg, const char16_t* destDirArg);

    // Measures, scans, reads the central directory and extracts. False when the
    // source did not open, the scan ran out of memory, or writing the salvaged
    // data or the record failed (the packing list is then emptied); true
    // otherwise, whatever was found. On false, `error` says why.
    bool Run();

    // Runs the extraction pass on one worker thread and waits for it. An empty
    // list starts nothing and leaves the packing list empty.
    void ExtractEntries(std::vector<LocalEntry> scanned);

    // For a source whose directory is not where its end says: when it looks
    // as a transfer in text mode leaves a package and its restored bytes (in
    // memory) hold the directory where their end says, they become the
    // source and `atEnd` their directory. Each entry is then proven by its
    // own CRC-32, as ever.
    void RestoreLineEndings(CentralDirectory* atEnd);

    std::vector<LocalEntry> entries;  // filled just before the worker starts
    CentralDirectory directory;       // read from the end of the source, for the record
    std::u16string sourcePath;
    std::u16string destDir;  // a plain prefix of every output path
    platform::UniqueFd source;
    int64_t sourceSize = 0;  // -1 when it cannot be measured
    // `source` holds the bytes restored from this conversion.
    LineEndingConversion restoredLineEndings = LineEndingConversion::kNone;
    int openError = 0;   // errno of the failed open of the source
    int writeError = 0;  // errno of the write that stopped the extraction
    int error = 0;       // errno value explaining a false Run()
};

// The extraction pass, run on the worker thread: writes every entry it can
// under destDir and lists it in the packing list, writes the salvage record,
// then adds the two package-level parts.
void ExtractWorker(CSalvageJob* job) noexcept;

}  // namespace plexarc
