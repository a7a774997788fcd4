// RebuildMainPart.cpp -- find the main part; rebuild it, or report it lost
#include "RebuildMainPart.h"

#include "PartIndex.h"
#include "PresentationRebuild.h"
#include "WorkbookRebuild.h"
#include "platform/Files.h"
#include "platform/Utf16.h"

namespace mendora {
namespace {

// The main part is there under its usual name (in any letter case), or
// under a name the profile's part table gives the main content type.
bool HasMainPart(const COfficeFile& file) {
    const FormatProfile& profile = file.Profile();
    if (PartIndex(file).Find(platform::Utf16ToUtf8(profile.mainPart))) {
        return true;
    }
    const std::string workDir = platform::Utf16ToUtf8(file.workDir);
    for (const std::u16string& name : file.partList) {
        if (LowerAscii(name).ends_with(u".rels")) {
            continue;
        }
        const auto type = ContentTypeForPart(profile, u"/" + name, PackageTraits{});
        if (type && *type == profile.mainContentType &&
            platform::IsRegularFile(workDir + platform::Utf16ToUtf8(name))) {
            return true;
        }
    }
    return false;
}

RebuildOutcome Rebuild(COfficeFile& file, std::string* err) {
    const std::u16string_view main = file.Profile().mainPart;
    if (main == u"xl/workbook.xml") {
        return RebuildWorkbook(file, err);
    }
    if (main == u"ppt/presentation.xml") {
        return RebuildPresentation(file, err);
    }
    return RebuildOutcome::kNothingToList;  // a document's text lives in its main part alone
}

std::string WhatWasNeeded(std::u16string_view main) {
    if (main == u"xl/workbook.xml") {
        return "no sheet survived to rebuild it from";
    }
    if (main == u"ppt/presentation.xml") {
        return "no slide survived to rebuild it from";
    }
    return "the document's content cannot be rebuilt from its other parts";
}

}  // namespace

void RebuildLostMainPart(COfficeFile& file) {
    file.lostMainPart.clear();
    if (HasMainPart(file)) {
        file.mainPartReport = {PartOutcome::kKept, {}};
        return;
    }
    const std::string main = platform::Utf16ToUtf8(file.Profile().mainPart);
    std::string err;
    switch (Rebuild(file, &err)) {
        case RebuildOutcome::kRebuilt:
            file.mainPartReport = {PartOutcome::kRebuilt, {}};
            return;
        case RebuildOutcome::kNothingToList:
            err = main + " is lost: " + WhatWasNeeded(file.Profile().mainPart);
            break;
        case RebuildOutcome::kFailed:
            err = main + " is lost and its rebuild cannot be written: " + err;
            break;
    }
    file.mainPartReport = {PartOutcome::kFailed, err};
    file.lostMainPart = main;
}

}  // namespace mendora
