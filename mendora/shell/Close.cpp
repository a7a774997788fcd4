// Close.cpp -- end the run as the window closes: no more jobs, the workspace and the copies go
#include "CreateOfficeFile.h"
#include "DeleteFolderContents.h"
#include "NativeMethods.h"
#include "OutputFolder.h"
#include "RepairJobs.h"
#include "SalvageNotes.h"
#include "platform/RemoveTree.h"

namespace mendora::shell {

void EmptyWorkspace() {
    if (const auto workspace = DefaultWorkspace(nullptr)) {
        DeleteFolderContents(*workspace);
        RemoveSalvageNotes(*workspace);
    }
    const std::string folder = OutputFolder();
    if (!folder.empty()) {
        platform::RemoveTree(folder + ".staging");  // made again by the next pack
    }
}

Value Close(std::span<const Value> args) {
    // The workspace is emptied on the worker, after a job under way (which removes what it
    // made): the closing window does not wait for a repair it no longer wants.
    RepairJobs::Instance().Close(EmptyWorkspace);
    // The page's argument only says whether the copies go; where they are is ours to know.
    if (args[0] != Value::MakeInteger(0)) {
        RemoveMadeCopies();
    }
    return Value();
}

}  // namespace mendora::shell
