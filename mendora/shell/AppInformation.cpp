// AppInformation.cpp -- version texts and the single-instance test for the pages
#include "NativeMethods.h"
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
    const auto claim = platform::ClaimInstance(kInstanceMutexName);
    return Value::MakeInteger(claim == platform::InstanceClaim::kAlreadyRunning ? 1 : 0);
}

}  // namespace mendora::shell
