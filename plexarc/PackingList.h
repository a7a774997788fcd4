// PackingList.h -- what the latest extraction salvaged, for the packer to pack
#pragma once

#include <string>
#include <vector>

namespace plexarc {

// Two lists kept in step: element i of entryNames is packed from the file (or
// stands for the folder) at element i of entryPaths. Filled by the extraction
// pass, read by the packer; process-wide, with no lock, because the two exports
// never overlap.
struct PackingList {
    std::vector<std::u16string> entryNames;
    std::vector<std::u16string> entryPaths;
    // Whether the extraction wrote element i as a file. Such a file that is
    // gone when the list is packed was left out on purpose (a part the repair
    // could not save) and is not packed; an entry never written (a refused
    // name, a part added for the caller to write) keeps its folder entry.
    std::vector<bool> written;
    // The folder the entries were salvaged into ("" for a list built by
    // hand); files the caller adds there under new names are packed too.
    std::u16string destDir;

    void Clear();
    void Append(std::u16string name, std::u16string path);
    // Marks the element appended last as written to disk as a file.
    void MarkLastWritten();
    size_t Size() const { return entryNames.size(); }
};

// The one list of the process, empty until the first extraction.
PackingList& ThePackingList();

// Appends "_rels/.rels" and then "[Content_Types].xml" (each with destDir + the
// name as its path) when no element of entryNames equals it exactly. Nothing is
// written to disk: the caller writes both files before packing.
void AddPackageParts(PackingList& list, const std::u16string& destDir);

}  // namespace plexarc
