// CopyRepairFile.cpp -- copy the repaired copy to the user's chosen place and show it
#include "HiddenToggle.h"
#include "NativeMethods.h"
#include "platform/CopyFileReplacing.h"
#include "platform/Utf16.h"

namespace mendora::shell {

Value CopyRepairFile(std::span<const Value> args) {
    const std::u16string source = ArgumentText(args[0]);
    const std::u16string target = ArgumentText(args[1]);
    if (EqualsKeyword(source, "") || EqualsKeyword(target, "")) {
        return Value::MakeInteger(0);
    }
    const std::string targetPath = platform::Utf16ToUtf8(target);
    if (!platform::CopyFileReplacing(platform::Utf16ToUtf8(source), targetPath, nullptr)) {
        return Value::MakeInteger(0);
    }
    // The copy carries the source's hidden bit, so this makes the saved file visible.
    ToggleHidden(targetPath);
    return Value::MakeInteger(1);
}

}  // namespace mendora::shell
