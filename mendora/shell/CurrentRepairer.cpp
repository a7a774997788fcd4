// CurrentRepairer.cpp -- the process-wide repairer slot
#include "CurrentRepairer.h"

namespace mendora::shell {

std::unique_ptr<COfficeFile>& CurrentRepairer() {
    static std::unique_ptr<COfficeFile> slot;
    return slot;
}

}  // namespace mendora::shell
