// COfficeFile.h -- a damaged Office package being repaired in its workspace
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ExtensionTable.h"
#include "FormatProfile.h"
#include "RepairOutcome.h"

namespace mendora {

// The repairer of one package. Plexarc has salvaged the package into workDir;
// the repairer lists what is there (ScanFolder), then RepairPackage mends what
// the damage broke (PackageCheck.h) and checks the two bookkeeping parts,
// `_rels/.rels` and `[Content_Types].xml`, rebuilding or mending each one
// that needs it. A package the salvage found whole keeps every byte.
//
// Created by CreateOfficeFile; the caller owns it and destroys it through a
// COfficeFile pointer.
class COfficeFile {
public:
    COfficeFile();
    virtual ~COfficeFile() = default;
    COfficeFile(const COfficeFile&) = delete;
    COfficeFile& operator=(const COfficeFile&) = delete;

    // Runs the steps of PackageCheck.h; what they did goes to `outcome`.
    // Returns 0.
    virtual int RepairPackage() = 0;

    // Appends the relative name of everything below `folder` (which ends in
    // "/") that is not a folder to partList, each prefixed with `prefix`:
    // depth first, the names of one folder in byte order so that the result is
    // the same on every machine. Folders are walked, not listed (no part is a
    // folder). Symbolic links are listed, never followed. One descriptor is
    // open at a time, however deep the folders go.
    void ScanFolder(const std::u16string& folder, const std::u16string& prefix);

    // Writes `_rels/.rels` afresh: the main document relationship, and those to
    // the document properties parts that are in the workspace. Whatever stands
    // in the way (a file or link named `_rels`, a folder named `.rels`) is
    // removed first, never followed. True when the part is on disk as built
    // and well-formed; otherwise false, with the reason in *err.
    bool WriteRootRelationships(std::string* err = nullptr);

    // Writes `[Content_Types].xml` afresh from partList, with this format's
    // profile, giving every file that will be packed exactly one content type.
    // Clears the way and reports as WriteRootRelationships does.
    bool RebuildContentTypes(std::string* err = nullptr);

    // The content-type rules of this repairer's package format.
    virtual const FormatProfile& Profile() const = 0;

    // What the steps of RepairPackage did (RepairOutcome.h).
    RepairOutcome outcome;
    // The programs' names for the outcome's verdicts, which they read.
    PartReport& relationshipsReport = outcome.relationships;
    PartReport& contentTypesReport = outcome.contentTypes;
    PartReport& mainPartReport = outcome.mainPart;
    std::string& lostMainPart = outcome.lostMainPart;

    std::u16string workDir;      // the repair workspace; ends with "/"
    std::u16string packagePath;  // the damaged package, as the request gave it
    // The form the package came in, which types its main part; null for the
    // rows' own types (as the desktop program's endings have them).
    const PackageForm* form = nullptr;
    std::string outputPath;  // the repaired package to write (UTF-8); empty until saved
    std::vector<std::u16string> partList;  // what the scan found, in scan order
    ExtensionCodes extensionCodes;
};

}  // namespace mendora
