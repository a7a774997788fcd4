// PackingList.h -- what the latest extraction salvaged, for the packer to pack
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "CarriedEntry.h"

namespace plexarc {

// What an element of the list stands for, and so what the packer may make of it.
enum class ListedKind {
    kFile,    // a file the extraction wrote: packed as it is then; gone, it is left out
    kFolder,  // a folder entry of the package, made as a folder: packed while it stands
    kPart,    // a bookkeeping part the caller writes: packed when it is a regular file
};

// Three lists kept in step: element i of entryNames is packed from the file (or
// stands for the folder) at element i of entryPaths, as kinds[i] says. Filled
// by the extraction pass, read by the packer; process-wide, with no lock,
// because the two exports never overlap. An entry the extraction did not write
// (a name outside the folder, refused, past the folder budget, reserved, or
// cut by the end of the file) is not listed: the packer never makes up an
// entry the package did not have.
struct PackingList {
    std::vector<std::u16string> entryNames;
    std::vector<std::u16string> entryPaths;
    std::vector<ListedKind> kinds;
    // The folder the entries were salvaged into ("" for a list built by
    // hand); files the caller adds there under new names are packed too.
    std::u16string destDir;
    // In step with the lists above: for an entry whose deflate stream the
    // salvage proved, what the packer needs to copy it from `source` (see
    // CarriedEntry.h); nullopt for every other element.
    std::vector<std::optional<CarriedEntry>> carried;
    CarrySource source;

    void Clear();
    void Append(std::u16string name, std::u16string path, ListedKind kind);
    // Sets what the last element appended carries.
    void CarryLast(const CarriedEntry& entry) { carried.back() = entry; }
    size_t Size() const { return entryNames.size(); }
};

// The one list of the process, empty until the first extraction.
PackingList& ThePackingList();

// Appends "_rels/.rels" and then "[Content_Types].xml" (each with destDir + the
// name as its path, as parts the caller writes) when no element of entryNames
// equals it exactly. Nothing is written to disk: the caller writes both files
// before packing.
void AddPackageParts(PackingList& list, const std::u16string& destDir);

}  // namespace plexarc
