// CopyRepairFile.cpp -- copy this run's repaired copy to the place the user chose, and show it
#include "CurrentRepairer.h"
#include "HiddenToggle.h"
#include "NativeMethods.h"
#include "OutputFolder.h"
#include "engine/App.h"
#include "platform/CopyFileReplacing.h"
#include "platform/Utf16.h"

namespace mendora::shell {

Value CopyRepairFile(std::span<const Value> args) {
    const std::string source = platform::Utf16ToUtf8(ArgumentText(args[0]));
    const std::string target = platform::Utf16ToUtf8(ArgumentText(args[1]));
    // The page may only pass on what the program gave it: the copy it packed, and the path
    // the user answered in the save dialog.
    const std::string& copy = LastRepair().copyPath;
    if (copy.empty() || source != copy || !engine::WasChosenInSaveDialog(target)) {
        return Value::MakeInteger(0);
    }
    std::string reason;
    if (!platform::CopyFileReplacing(source, target, &reason)) {
        // The repair is not lost with the save: the copy is shown and stays after Close.
        ToggleHidden(source);
        ForgetMadeCopy(OutputFileName(source));
        return Value::MakeStringUtf8(reason + ".\nThe repaired copy is kept as " + source);
    }
    // The copy carries the source's hidden bit, so this makes the saved file visible.
    ToggleHidden(target);
    return Value::MakeInteger(1);
}

}  // namespace mendora::shell
