// LoadFromArchive.cpp -- the load rule: "this://app/" addresses are answered from the archive
#include "engine/Window.h"

namespace engine {

namespace {
constexpr std::string_view kAppPrefix = "this://app/";
}

bool LoadFromArchive(ArchiveHandle archive, std::string_view address, ArchiveBytes* item) {
    if (!address.starts_with(kAppPrefix)) {
        return false;
    }
    std::string_view rest = address.substr(kAppPrefix.size());
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
    }
    ArchiveBytes found;
    if (!GetArchiveItem(archive, rest, &found) || found.length == 0) {
        return false;
    }
    *item = found;
    return true;
}

}  // namespace engine
