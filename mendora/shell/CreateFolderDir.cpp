// CreateFolderDir.cpp -- create the output folder, one level
#include <sys/stat.h>

#include "NativeMethods.h"
#include "platform/Utf16.h"

namespace mendora::shell {

Value CreateFolderDir(std::span<const Value> args) {
    const std::string folder = platform::Utf16ToUtf8(ArgumentText(args[0]));
    // One level only: a missing parent fails, and so does a folder that exists.
    // The pages make only the output folder with it, which holds repaired copies
    // of the user's documents: no other user may look in.
    return Value::MakeInteger(::mkdir(folder.c_str(), 0700) == 0 ? 1 : 0);
}

}  // namespace mendora::shell
