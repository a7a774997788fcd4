// WordRecovery.cpp -- the repair request, and the chart's random numbers
#include <cstdlib>

#include "CreateOfficeFile.h"
#include "CurrentRepairer.h"
#include "DeleteFolderContents.h"
#include "NativeMethods.h"
#include "SalvageNotes.h"

namespace mendora::shell {
namespace {

bool RepairSucceeded(const COfficeFile& file) {
    return file.relationshipsReport.outcome != PartOutcome::kFailed &&
           file.contentTypesReport.outcome != PartOutcome::kFailed && file.lostMainPart.empty();
}

// Salvage into the workspace, list it, check the bookkeeping parts. The old
// repairer's workspace is emptied and the repairer destroyed before the new
// file is looked at, whatever comes of the new request.
int RepairRequest(const std::u16string& path) noexcept {
    try {
        std::unique_ptr<COfficeFile>& slot = CurrentRepairer();
        if (slot != nullptr) {
            DeleteFolderContents(slot->workDir);
            RemoveSalvageNotes(slot->workDir);
            slot.reset();
        }
        slot = CreateOfficeFile(path);
        if (slot == nullptr) {
            return 2;
        }
        slot->partList.clear();
        slot->ScanFolder(slot->workDir, u"");
        slot->RepairPackage();
        // A copy without its bookkeeping parts, or whose main part is lost,
        // would not open or would open empty: the page says it failed rather
        // than offering to save it.
        return RepairSucceeded(*slot) ? 1 : 0;
    } catch (...) {
        // The slot keeps what it got; the next request or Close empties the workspace.
        return 0;
    }
}

}  // namespace

Value WordRecovery(std::span<const Value> args) {
    const std::u16string text = ArgumentText(args[0]);
    // Both keyword branches draw from the one unseeded std::rand sequence
    // that SaveFilePath shares, so every run animates the same way.
    if (EqualsKeyword(text, "progress")) {
        return Value::MakeInteger(std::rand() % 60 + 1);
    }
    if (EqualsKeyword(text, "chart")) {
        return Value::MakeInteger(std::rand() % 20);
    }
    return Value::MakeInteger(RepairRequest(text));
}

}  // namespace mendora::shell
