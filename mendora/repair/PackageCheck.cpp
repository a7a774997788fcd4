// PackageCheck.cpp -- check a bookkeeping part; keep, mend or rebuild it
#include "PackageCheck.h"

#include <unistd.h>

#include "PartIndex.h"
#include "StrictXml.h"
#include "XmlFile.h"
#include "platform/Files.h"
#include "platform/Utf16.h"

namespace mendora {

bool IsWellFormedXml(const std::string& path) {
    return IsStrictXmlFile(path);
}

bool IsUsablePart(const std::string& path) {
    return platform::IsRegularFile(path) &&
           (!LowerAscii(path).ends_with(".xml") ||
            IsStrictXmlFile(path, nullptr, XmlNamespaces::kIgnored));
}

namespace {

void Report(PartReport& report, PartOutcome outcome, std::string error = {}) {
    report.outcome = outcome;
    report.error = std::move(error);
}

// The part's name inside the workspace, compared as a name: the workspace's
// own path may hold anything (a folder called "x.rels" in TMPDIR).
std::u16string NameInWorkspace(const COfficeFile& repairer, const std::u16string& path) {
    if (!path.starts_with(repairer.workDir)) {
        return {};
    }
    return path.substr(repairer.workDir.size());
}

// Mends a well-formed relationships part in place. False when the mend would
// not be well-formed, and the part must be rebuilt instead.
bool MendRelationships(COfficeFile& repairer, const std::string& path) {
    RepairOutcome& outcome = repairer.outcome;
    const RootRelationshipsPrune pruned = PruneRootRelationships(path, repairer);
    std::vector<std::string>& missing = outcome.partRelationships.missing;
    missing.insert(missing.end(), pruned.missing.begin(), pruned.missing.end());
    if (pruned.rebuild) {
        return false;
    }
    if (!pruned.text) {
        Report(outcome.relationships, PartOutcome::kKept);
        return true;
    }
    if (!IsStrictXml(*pruned.text)) {
        return false;
    }
    std::string err;
    if (WritePart(path, *pruned.text, &err)) {
        Report(outcome.relationships, PartOutcome::kMended);
    } else {
        Report(outcome.relationships, PartOutcome::kFailed, err);
    }
    return true;
}

}  // namespace

bool CheckPartSteps(COfficeFile& repairer, const std::u16string& path) {
    const std::u16string name = NameInWorkspace(repairer, path);
    const bool relationships = name == u"_rels/.rels";
    if (!relationships && name != u"[Content_Types].xml") {
        return false;
    }
    const std::string path8 = platform::Utf16ToUtf8(path);
    const std::string workDir8 = platform::Utf16ToUtf8(repairer.workDir);
    // `_rels` must be a real folder: a link there would lead the check (and
    // the packer) to a file outside the workspace.
    const bool inPlace = !relationships || platform::IsFolder(workDir8 + "_rels");
    if (inPlace && IsWellFormedXml(path8)) {
        if (!relationships) {
            Report(repairer.outcome.contentTypes, PartOutcome::kKept);
            return false;
        }
        if (MendRelationships(repairer, path8)) {
            return false;
        }
    }
    std::string err;
    PartReport& report =
        relationships ? repairer.outcome.relationships : repairer.outcome.contentTypes;
    const bool written =
        relationships ? repairer.WriteRootRelationships(&err) : repairer.RebuildContentTypes(&err);
    Report(report, written ? PartOutcome::kRebuilt : PartOutcome::kFailed, err);
    return false;
}

}  // namespace mendora
