// AppInformation.cpp -- version texts and the single-instance test for the pages
#include "NativeMethods.h"
#include "OutputFolder.h"
#include "RepairJobs.h"
#include "platform/InstanceLock.h"
#include "platform/VersionTable.h"

namespace mendora::shell {

Value GetAppVersion(std::span<const Value>) {
    return Value::MakeString(platform::QueryVersionText(platform::kFileVersionQuery));
}

Value GetAppIofo(std::span<const Value> args) {
    // Only the template's two "%04x" fields are ever filled; see VersionTable.h.
    return Value::MakeString(platform::QueryVersionText(ArgumentText(args[0])));
}

Value SciterCallC(std::span<const Value>) {
    // A marker that cannot be made counts as "no other instance".
    MakeOutputFolder();
    const auto claim = platform::ClaimInstance(kInstanceMutexName, OutputFolder());
    if (claim == platform::InstanceClaim::kFirst) {
        // This is the user's one instance: whatever an earlier run left (killed before its
        // closing handler ran) is nobody's now. Removed on the worker, before any repair.
        RepairJobs::Instance().Run({.work =
                                        [] {
                                            EmptyWorkspace();
                                            RemoveMadeCopies();
                                            return 0;
                                        },
                                    .undo = nullptr,
                                    .done = nullptr,
                                    .refused = 0});
    }
    return Value::MakeInteger(claim == platform::InstanceClaim::kAlreadyRunning ? 1 : 0);
}

}  // namespace mendora::shell
