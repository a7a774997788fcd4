// WordRecovery.cpp -- the repair request, run on the worker, and the chart's random numbers
#include <cerrno>
#include <cstdlib>
#include <memory>

#include "ClassifyInput.h"
#include "CreateOfficeFile.h"
#include "CurrentRepairer.h"
#include "NativeMethods.h"
#include "RecoveryReport.h"
#include "RepairJobs.h"
#include "platform/Utf16.h"

namespace mendora::shell {
namespace {

bool RepairSucceeded(const COfficeFile& file) {
    return file.relationshipsReport.outcome != PartOutcome::kFailed &&
           file.contentTypesReport.outcome != PartOutcome::kFailed && file.lostMainPart.empty();
}

// What the input is, told from its bytes before anything is salvaged: the
// files that are not damaged packages get their own answer, never "damaged".
int RefusalFor(const std::u16string& path) {
    switch (ClassifyInput(platform::Utf16ToUtf8(path))) {
        case InputKind::kUnreadable:
            return kRequestUnreadable;
        case InputKind::kEmpty:
            return kRequestEmpty;
        case InputKind::kEncryptedPackage:
            return kRequestEncrypted;
        case InputKind::kOleCompoundFile:
            return kRequestOlderBinary;
        case InputKind::kZipLike:
        case InputKind::kNoEntries:
            break;
    }
    return kRequestDone;
}

bool IsDiskFull(int error) {
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

// On the worker. Salvage into the workspace, list it, check the bookkeeping
// parts, report. The old repairer's workspace is emptied and the repairer
// destroyed before the new file is looked at, whatever comes of the request.
int RepairRequest(const std::u16string& path, PublishedRepair* told) noexcept {
    try {
        EmptyWorkspace();
        CurrentRepairer().reset();
        if (NewRepairerFor(path) == nullptr) {
            return kRequestUnreadable;
        }
        if (const int refusal = RefusalFor(path); refusal != kRequestDone) {
            return refusal;
        }
        std::unique_ptr<COfficeFile>& slot = CurrentRepairer();
        errno = 0;
        slot = CreateOfficeFile(path);
        if (slot == nullptr) {
            return IsDiskFull(errno) ? kRequestDiskFull : kRequestUnreadable;
        }
        slot->partList.clear();
        slot->ScanFolder(slot->workDir, u"");
        slot->RepairPackage();
        *told = DescribeRecovery(BuildRecoveryReport(*slot));
        // A copy without its bookkeeping parts, or whose main part is lost,
        // would not open or would open empty: the page says it failed rather
        // than offering to save it.
        return RepairSucceeded(*slot) ? kRequestDone : kRequestFailed;
    } catch (...) {
        // The slot keeps what it got; the next request or Close empties the workspace.
        return kRequestFailed;
    }
}

}  // namespace

void WordRecovery(std::span<const Value> args, const Answer& answer) {
    const std::u16string text = ArgumentText(args[0]);
    // Both keyword branches draw from the one unseeded std::rand sequence
    // that SaveFilePath shares, so every run animates the same way.
    if (EqualsKeyword(text, "progress")) {
        answer(Value::MakeInteger(std::rand() % 60 + 1));
        return;
    }
    if (EqualsKeyword(text, "chart")) {
        answer(Value::MakeInteger(std::rand() % 20));
        return;
    }
    auto told = std::make_shared<PublishedRepair>();
    RepairJobs::Instance().Run({
        .work = [text, told] { return RepairRequest(text, told.get()); },
        .undo = EmptyWorkspace,
        .done =
            [answer, told](int result) {
                LastRepair() = PublishedRepair{"", told->sentence, told->partRows};
                answer(Value::MakeInteger(result));
            },
        .refused = kRequestFailed,
    });
}

}  // namespace mendora::shell
