// CreateOfficeFile.h -- pick the repairer for a package and salvage the package into its workspace
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "COfficeFile.h"

namespace mendora {

// The repairer for a path by its last four characters, compared exactly:
// "pptx" a presentation, "docx" a Word document, "xlsx" or "XLSX" a workbook;
// none for anything else. The repairer is empty: no workspace, nothing salvaged.
// This is the desktop program's rule; its main part is typed by the rows.
std::unique_ptr<COfficeFile> NewRepairerFor(const std::u16string& path);

// The repairer of `form`'s format, typing the main part as the form requires.
std::unique_ptr<COfficeFile> NewRepairerFor(const PackageForm& form);

// The program's repair workspace: "CORVALEN/" in the user's private temporary
// folder, created (mode 0700) when missing. Nullopt, with the reason in *err,
// when either folder is refused (a link, another owner, open to others).
std::optional<std::u16string> DefaultWorkspace(std::string* err);

// Makes the repairer for the form `path` names (FindPackageForm: every Office
// Open XML form, in any letter case), empties `workDir` (which ends in "/" and
// must be a private folder), and has Plexarc salvage the package into it. None
// when no form is named (the workspace is then not touched) or when the
// package cannot be opened (whatever the salvage left stays in the workspace).
std::unique_ptr<COfficeFile> CreateOfficeFile(const std::u16string& path,
                                              const std::u16string& workDir);

// The desktop program's request: the repairer by NewRepairerFor(path), in the
// program's own workspace. None also when the workspace is refused.
std::unique_ptr<COfficeFile> CreateOfficeFile(const std::u16string& path);

}  // namespace mendora
