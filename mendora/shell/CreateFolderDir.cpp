// CreateFolderDir.cpp -- create one level of the output folder
#include <sys/stat.h>

#include "NativeMethods.h"
#include "OutputFolder.h"
#include "platform/Utf16.h"

namespace mendora::shell {

Value CreateFolderDir(std::span<const Value> args) {
    const std::string folder = platform::Utf16ToUtf8(ArgumentText(args[0]));
    // Only the output folder and the folders above it: a fresh account may lack the data
    // folder too. One level only: a missing parent fails, and so does a folder that exists.
    // It holds repaired copies of the user's documents: no other user may look in.
    if (!IsOutputFolderOrAbove(folder)) {
        return Value::MakeInteger(0);
    }
    return Value::MakeInteger(::mkdir(folder.c_str(), 0700) == 0 ? 1 : 0);
}

}  // namespace mendora::shell
