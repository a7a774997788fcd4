// HiddenToggle.cpp -- the hidden bit flipped on a file just written
#include "HiddenToggle.h"

#include "platform/FileAttributes.h"

namespace mendora::shell {

void ToggleHidden(const std::string& path) {
    const auto word = platform::GetFileAttributeWord(path);
    if (!word) {
        return;
    }
    const uint32_t next = (*word & platform::kAttributeHidden) != 0
                              ? platform::kAttributeArchive
                              : *word | platform::kAttributeHidden;
    platform::SetFileAttributeWord(path, next);  // ignored, as a failed SetFileAttributes is
}

}  // namespace mendora::shell
