// CurrentRepairer.cpp -- the process-wide repairer slot and what the pages were told of it
#include "CurrentRepairer.h"

#include "RecoveryLines.h"
#include "platform/TextEscape.h"

namespace mendora::shell {

std::unique_ptr<COfficeFile>& CurrentRepairer() {
    // Made on the first call; assigning through the returned reference replaces the repairer for
    // every caller.
    static std::unique_ptr<COfficeFile> slot;
    return slot;
}

PublishedRepair& LastRepair() {
    static PublishedRepair published;
    return published;
}

PublishedRepair DescribeRecovery(const RecoveryReport& report) {
    // copyPath stays empty here, so assigning this whole result to LastRepair() clears that path
    // too.
    PublishedRepair told;
    told.sentence = RecoverySentence(report);
    told.partRows = "[";
    for (const PartRecovery& part : report.parts) {
        // A size of 1 means only "[" is there, so the first object gets no comma; no parts gives
        // "[]". The fate name goes in unescaped, so it must hold no quote or backslash.
        told.partRows += (told.partRows.size() > 1 ? ", {\"name\": " : "{\"name\": ") +
                         platform::JsonString(part.name) + ", \"fate\": \"" +
                         RecoveryFateName(part.fate) +
                         "\", \"detail\": " + platform::JsonString(RecoveryPartDetail(part)) + "}";
    }
    told.partRows += "]";
    return told;
}

}  // namespace mendora::shell
