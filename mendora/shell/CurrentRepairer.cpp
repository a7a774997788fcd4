// CurrentRepairer.cpp -- the process-wide repairer slot and what the pages were told of it
#include "CurrentRepairer.h"

namespace mendora::shell {

std::unique_ptr<COfficeFile>& CurrentRepairer() {
    static std::unique_ptr<COfficeFile> slot;
    return slot;
}

PublishedRepair& LastRepair() {
    static PublishedRepair published;
    return published;
}

}  // namespace mendora::shell
