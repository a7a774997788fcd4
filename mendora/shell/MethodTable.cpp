// MethodTable.cpp -- the method table and the dispatcher of script calls
#include "MethodTable.h"

#include <algorithm>
#include <array>
#include <vector>

#include "NativeMethods.h"

namespace mendora::shell {
namespace {

// Turns a page's call by name into a call of one native function. The dispatcher walks this table
// and takes the first row whose name and argument count both fit. That row either returns a value,
// which goes to the answer callback on the spot, or is handed the callback to use itself.
constexpr std::array kMethods{
    MethodRow{"SciterCallC", 1, SciterCallC, nullptr},
    MethodRow{"GetAppVersion", 0, GetAppVersion, nullptr},
    MethodRow{"SaveFilePath", 1, nullptr, SaveFilePath},
    MethodRow{"WordRecovery", 1, nullptr, WordRecovery},
    MethodRow{"Close", 1, Close, nullptr},
    MethodRow{"CreateFolderDir", 1, CreateFolderDir, nullptr},
    MethodRow{"CopyRepairFile", 2, CopyRepairFile, nullptr},
    MethodRow{"GetAppIofo", 1, GetAppIofo, nullptr},  // spelt so: the pages call it by this name
    MethodRow{"GetRecoveryReport", 1, GetRecoveryReport, nullptr},
};

}  // namespace

std::span<const MethodRow> MethodTable() {
    return kMethods;
}

size_t WidestCall() {
    // The projection compares rows by count alone, so CopyRepairFile's row wins and gives 2.
    return std::ranges::max(kMethods, {}, &MethodRow::argumentCount).argumentCount;
}

bool DispatchScriptCall(std::string_view name, std::span<const Value> args, const Answer& answer) {
    for (const MethodRow& row : kMethods) {
        if (row.name == name && row.argumentCount == args.size()) {
            // The vector ends with this block, so a method that works later must copy what it
            // needs before it returns.
            const std::vector<Value> copies(args.begin(), args.end());
            if (row.later != nullptr) {
                row.later(copies, answer);
            } else {
                answer(row.method(copies));
            }
            return true;
        }
    }
    return false;
}

}  // namespace mendora::shell
