// CreateOfficeFile.cpp -- the repairer factory and the repair workspace
#include "CreateOfficeFile.h"

#include "CExcelFile.h"
#include "CPowerpoint.h"
#include "CWordFile.h"
#include "DeleteFolderContents.h"
#include "platform/PrivateTemp.h"
#include "platform/Utf16.h"
#include "plexarc/plexarc.h"

namespace mendora {

// Turns a package path into a repairer and, through the CreateOfficeFile overloads, a workspace
// holding what could be salvaged. Both overloads choose the repairer before touching the disk and
// give up there if none fits; Salvage then binds the folder, empties it and unpacks into it. They
// differ in the choice: given a folder, FindPackageForm decides and the form is kept on the
// repairer; given just a path, its last four characters decide, no form is set here, and
// DefaultWorkspace supplies the folder.
std::unique_ptr<COfficeFile> NewRepairerFor(const std::u16string& path) {
    // The type is the last four characters, with case: "XLSX" is accepted for
    // workbooks, but no capital form of the other two, and no mixed case.
    const std::u16string type = path.size() <= 4 ? path : path.substr(path.size() - 4);
    // A path of four characters or fewer is compared whole, which also keeps the subtraction from
    // wrapping below zero. No dot is required: "/d/notapptx" yields "pptx" and matches.
    if (type == u"docx") {
        return std::make_unique<CWordFile>();
    }
    if (type == u"pptx") {
        return std::make_unique<CPowerpoint>();
    }
    if (type == u"xlsx" || type == u"XLSX") {
        return std::make_unique<CExcelFile>();
    }
    return nullptr;
}

std::unique_ptr<COfficeFile> NewRepairerFor(const PackageForm& form) {
    std::unique_ptr<COfficeFile> file;
    // Each PackageFormat needs its own case, because the line after the switch dereferences the
    // pointer.
    switch (form.format) {
        case PackageFormat::kPresentation:
            file = std::make_unique<CPowerpoint>();
            break;
        case PackageFormat::kDocument:
            file = std::make_unique<CWordFile>();
            break;
        case PackageFormat::kWorkbook:
            file = std::make_unique<CExcelFile>();
            break;
    }
    // Just the address is kept, so the form has to outlive the repairer.
    file->form = &form;
    return file;
}

std::optional<std::u16string> DefaultWorkspace(std::string* err) {
    const auto temp = platform::PrivateTempFolder(err);
    if (!temp) {
        return std::nullopt;
    }
    // The name is appended directly, so the temporary folder's path has to end in a slash already.
    const std::string workspace = *temp + "CORVALEN";
    if (!platform::MakePrivateFolder(workspace, err)) {
        return std::nullopt;
    }
    return platform::Utf8ToUtf16(workspace + "/");
}

namespace {

std::unique_ptr<COfficeFile> Salvage(std::unique_ptr<COfficeFile> file, const std::u16string& path,
                                     const std::u16string& workDir) {
    file->workDir = workDir;
    // Emptying comes before unpacking so that parts of an earlier package cannot mix with this
    // one's. A package that then fails to open has still cost the old contents.
    DeleteFolderContents(workDir);
    file->packagePath = path;
    if (!decompress(file->packagePath.c_str(), file->workDir.c_str())) {
        return nullptr;
    }
    return file;
}

}  // namespace

std::unique_ptr<COfficeFile> CreateOfficeFile(const std::u16string& path,
                                              const std::u16string& workDir) {
    const PackageForm* form = FindPackageForm(path);
    if (form == nullptr) {
        return nullptr;
    }
    return Salvage(NewRepairerFor(*form), path, workDir);
}

std::unique_ptr<COfficeFile> CreateOfficeFile(const std::u16string& path) {
    std::unique_ptr<COfficeFile> file = NewRepairerFor(path);
    if (file == nullptr) {
        return nullptr;  // refused before the workspace is touched
    }
    // The reason for a refusal is dropped here; a caller that wants to report it can ask
    // DefaultWorkspace directly.
    const auto workspace = DefaultWorkspace(nullptr);
    if (!workspace) {
        return nullptr;
    }
    return Salvage(std::move(file), path, *workspace);
}

}  // namespace mendora
