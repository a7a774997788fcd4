// CurrentRepairer.cpp -- the process-wide repairer slot and what the pages were told of it
#include "CurrentRepairer.h"

#include "RecoveryLines.h"

namespace mendora::shell {

std::unique_ptr<COfficeFile>& CurrentRepairer() {
    static std::unique_ptr<COfficeFile> slot;
    return slot;
}

PublishedRepair& LastRepair() {
    static PublishedRepair published;
    return published;
}

PublishedRepair DescribeRecovery(const RecoveryReport& report) {
    PublishedRepair told;
    told.sentence = RecoverySentence(report);
    for (const PartRecovery& part : report.parts) {
        told.partLines += RecoveryPartLine(part, part.name) + "\n";
    }
    return told;
}

}  // namespace mendora::shell
