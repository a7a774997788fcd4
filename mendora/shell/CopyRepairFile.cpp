// CopyRepairFile.cpp -- copy this run's repaired copy to the place the user chose, and show it
#include "CurrentRepairer.h"
#include "NativeMethods.h"
#include "OutputFolder.h"
#include "engine/App.h"
#include "platform/CopyFileReplacing.h"
#include "platform/FileAttributes.h"
#include "platform/Utf16.h"

namespace mendora::shell {
namespace {

// The reason of a failed copy without the paths it begins with: the user chose the target
// a moment ago ("No space left on device", "not a regular file; it is never replaced").
std::string WhyNotSaved(const std::string& reason, const std::string& target) {
    const size_t at = reason.find(target + ": ");
    return at == std::string::npos ? reason : reason.substr(at + target.size() + 2);
}

}  // namespace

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
        platform::SetFileAttributeWord(source, platform::kAttributeArchive);
        ForgetMadeCopy(OutputFileName(source));
        return Value::MakeStringUtf8(WhyNotSaved(reason, target) +
                                     ".\nThe repaired copy is kept as " + source);
    }
    // The copy carries the source's word (hidden, or archive alone once a failed save showed
    // the source): the saved file is the user's, always visible.
    platform::SetFileAttributeWord(target, platform::kAttributeArchive);  // ignored where unkept
    return Value::MakeInteger(1);
}

}  // namespace mendora::shell
