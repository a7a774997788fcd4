// MethodTable.cpp -- the method table and the dispatcher of script calls
#include "MethodTable.h"

#include <array>
#include <vector>

#include "NativeMethods.h"

namespace mendora::shell {
namespace {

constexpr std::array kMethods{
    MethodRow{"SciterCallC", 1, SciterCallC},
    MethodRow{"GetAppVersion", 0, GetAppVersion},
    MethodRow{"SaveFilePath", 1, SaveFilePath},
    MethodRow{"WordRecovery", 1, WordRecovery},
    MethodRow{"Close", 1, Close},
    MethodRow{"CreateFolderDir", 1, CreateFolderDir},
    MethodRow{"CopyRepairFile", 2, CopyRepairFile},
    MethodRow{"GetAppIofo", 1, GetAppIofo},  // spelt so: the pages call it by this name
};

}  // namespace

std::span<const MethodRow> MethodTable() {
    return kMethods;
}

bool DispatchScriptCall(std::string_view name, std::span<const Value> args, Value* result) {
    for (const MethodRow& row : kMethods) {
        if (row.name == name && row.argumentCount == args.size()) {
            const std::vector<Value> copies(args.begin(), args.end());
            *result = row.method(copies);
            return true;
        }
    }
    return false;
}

}  // namespace mendora::shell
