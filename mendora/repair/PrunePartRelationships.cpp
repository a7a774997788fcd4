// PrunePartRelationships.cpp -- part relationships that lead nowhere go, case-only mismatches are
// fixed
#include "PrunePartRelationships.h"

#include <strings.h>
#include <tinyxml2.h>

#include <algorithm>
#include <optional>
#include <set>

#include "MainPart.h"
#include "ParallelParts.h"
#include "PartIndex.h"
#include "PartTarget.h"
#include "RemoveReferences.h"
#include "ReplacePart.h"
#include "StrictXml.h"
#include "XmlFile.h"
#include "XmlWellFormed.h"
#include "platform/Files.h"
#include "platform/Utf16.h"

namespace mendora {
namespace {

// "ppt/slides/_rels/slide1.xml.rels" -> source folder "ppt/slides/", source
// part "ppt/slides/slide1.xml". False for anything else, and for the package's
// own relationships.
bool SplitRelationshipsName(const std::string& name, std::string* folder, std::string* source) {
    const std::string lower = LowerAscii(name);
    const size_t slash = lower.rfind('/');
    if (slash == std::string::npos || !lower.ends_with(".rels") || name == "_rels/.rels") {
        return false;
    }
    const std::string_view parent = std::string_view(lower).substr(0, slash);
    if (!(parent == "_rels" || parent.ends_with("/_rels"))) {
        return false;
    }
    *folder = name.substr(0, slash + 1 - 6);  // without "_rels/"
    const std::string file = name.substr(slash + 1);
    if (file.size() <= 5) {
        return false;  // ".rels": the relationships of a folder, which is no part
    }
    *source = *folder + file.substr(0, file.size() - 5);
    return true;
}

bool IsExternal(const tinyxml2::XMLElement& relationship) {
    const char* mode = relationship.Attribute("TargetMode");
    return mode != nullptr && ::strcasecmp(mode, "External") == 0;
}

struct Pruned {
    bool changed = false;
    std::set<std::string> removedIds;
    std::set<std::string> missingTargets;  // the parts the removed relationships named
};

Pruned PruneTargets(tinyxml2::XMLDocument& doc, const std::string& folder, const PartIndex& parts,
                    bool* repointed) {
    Pruned result;
    tinyxml2::XMLElement* root = doc.RootElement();
    for (tinyxml2::XMLElement* rel = root->FirstChildElement(); rel != nullptr;) {
        tinyxml2::XMLElement* next = rel->NextSiblingElement();
        const char* target = rel->Attribute("Target");
        const bool internal = target != nullptr && !IsExternal(*rel);
        const std::string part = internal ? ResolvePartTarget(folder, target) : std::string();
        // A target no part can bear leads nowhere, as one to a lost part does.
        const bool noPart = internal && TargetNamesNoPart(folder, target);
        const auto stored = noPart || part.empty() ? std::nullopt : parts.Find(part);
        if (noPart || (!part.empty() && !stored)) {
            const char* id = rel->Attribute("Id");
            result.removedIds.insert(id != nullptr ? id : "");
            if (!noPart) {
                result.missingTargets.insert(part);
            }
            root->DeleteChild(rel);
            result.changed = true;
        } else if (stored) {
            if (*stored != part) {
                const std::string_view whole(target);
                const size_t hash = whole.find('#');
                rel->SetAttribute(
                    "Target",
                    (TargetForPart(*stored) +
                     std::string(hash == std::string_view::npos ? "" : whole.substr(hash)))
                        .c_str());
                result.changed = true;
                *repointed = true;
            }
        }
        rel = next;
    }
    return result;
}

// A relationships part loaded whole, its bytes counted in flight while it is
// held. The mend step before has made every XML part well-formed or left it
// too large to load: a size bound is all the check left to do here, and
// whatever is written from it passes the check.
struct LoadedRelationships {
    std::optional<PartBytesInFlight> hold;
    tinyxml2::XMLDocument doc;

    bool Load(const std::string& path) {
        const platform::UniqueFd fd = platform::OpenRegularFile(path);
        const auto size = fd.IsOpen() ? platform::FileSize(fd.Get()) : std::nullopt;
        if (!size || *size > kMaxXmlBytes) {
            return false;
        }
        hold.emplace(uint64_t(*size));
        return doc.LoadFile(path.c_str()) == tinyxml2::XML_SUCCESS && doc.RootElement() != nullptr;
    }
};

// One relationships part, pruned and rewritten. What happened goes to
// `outcome`, which this thread alone writes. The ids it lost, none when it
// was not rewritten.
std::set<std::string> PruneRelationships(const std::string& path, const std::string& name,
                                         const std::string& folder, const PartIndex& parts,
                                         PartRelationshipsOutcome* outcome) {
    LoadedRelationships loaded;
    if (!loaded.Load(path)) {
        return {};
    }
    tinyxml2::XMLDocument& doc = loaded.doc;
    bool repointed = false;
    Pruned pruned = PruneTargets(doc, folder, parts, &repointed);
    if (!pruned.changed) {
        return {};
    }
    std::string err;
    if (!ReplacePart(path, PrintXml(doc), &err)) {
        outcome->failed.push_back(err);
        return {};
    }
    if (!pruned.removedIds.empty()) {
        outcome->pruned.push_back(name);
        outcome->missing.insert(outcome->missing.end(), pruned.missingTargets.begin(),
                                pruned.missingTargets.end());
    }
    if (repointed) {
        outcome->repointed.push_back(name);
    }
    return std::move(pruned.removedIds);
}

// The references to the ids its relationships lost, cut out of the source
// part (any part: a slide naming a lost picture, a document a lost header).
void RemoveSourceReferences(const std::string& workDir, const std::string& source,
                            const std::set<std::string>& removedIds, bool isMainPart,
                            PartRelationshipsOutcome* outcome) {
    const std::string path = workDir + source;
    const platform::UniqueFd fd = platform::OpenRegularFile(path);
    const auto size = fd.IsOpen() ? platform::FileSize(fd.Get()) : std::nullopt;
    if (!size) {
        return;
    }
    if (uint64_t(*size) > kMaxContentPartBytes) {
        outcome->failed.push_back(path + ": too large to cut references to lost parts out of");
        return;
    }
    const PartBytesInFlight hold{uint64_t(*size)};
    std::string err;
    const ReferencesRemoved removed = RemoveReferences(path, removedIds, &err);
    if (removed.result == ReferencesRemoved::kRemoved) {
        outcome->trimmed.push_back(source);
    } else if (removed.result == ReferencesRemoved::kFailed) {
        outcome->failed.push_back(err);
    }
    outcome->noSheetLeft = outcome->noSheetLeft || (isMainPart && removed.noSheetLeft);
}

void PruneOne(const std::string& mainPart, const std::string& workDir, const std::string& name,
              const PartIndex& parts, PartRelationshipsOutcome* outcome) {
    std::string folder, source;
    if (!SplitRelationshipsName(name, &folder, &source)) {
        return;  // by its name alone: every other part is left unopened
    }
    const std::set<std::string> removedIds =
        PruneRelationships(workDir + name, name, folder, parts, outcome);
    const auto sourcePart = removedIds.empty() ? std::nullopt : parts.Find(source);
    if (sourcePart) {
        RemoveSourceReferences(workDir, *sourcePart, removedIds,
                               LowerAscii(*sourcePart) == mainPart, outcome);
    }
}

}  // namespace

std::vector<std::string> TargetsNotInPackage(const COfficeFile& file, const std::string& name) {
    std::string folder, source;
    if (!SplitRelationshipsName(name, &folder, &source)) {
        return {};
    }
    LoadedRelationships loaded;
    if (!loaded.Load(platform::Utf16ToUtf8(file.workDir) + name)) {
        return {};
    }
    bool repointed = false;
    const Pruned pruned = PruneTargets(loaded.doc, folder, PartIndex(file), &repointed);
    return {pruned.missingTargets.begin(), pruned.missingTargets.end()};
}

PartRelationshipsOutcome PrunePartRelationships(const COfficeFile& file) {
    const PartIndex parts(file);
    const std::string workDir = platform::Utf16ToUtf8(file.workDir);
    const std::string mainPart = LowerAscii(
        file.outcome.mainPartName.empty() ? FindMainPart(file) : file.outcome.mainPartName);
    // Each relationships part has its own source part, so the parts can be
    // handled on every processor at once; the outcomes are joined in list order.
    std::vector<PartRelationshipsOutcome> each(file.partList.size());
    const auto failures = ForEachPart(file.partList.size(), [&](size_t i) {
        PruneOne(mainPart, workDir, platform::Utf16ToUtf8(file.partList[i]), parts, &each[i]);
    });
    for (const PartJobFailure& failure : failures) {
        each[failure.index].failed.push_back(platform::Utf16ToUtf8(file.partList[failure.index]) +
                                             ": " + failure.what);
    }
    PartRelationshipsOutcome outcome;
    for (PartRelationshipsOutcome& one : each) {
        outcome.noSheetLeft = outcome.noSheetLeft || one.noSheetLeft;
        for (auto [from, to] : {std::pair{&one.pruned, &outcome.pruned},
                                {&one.repointed, &outcome.repointed},
                                {&one.trimmed, &outcome.trimmed},
                                {&one.failed, &outcome.failed},
                                {&one.missing, &outcome.missing}}) {
            to->insert(to->end(), from->begin(), from->end());
        }
    }
    // Many parts name the same one (every slide its layout): once each.
    std::sort(outcome.missing.begin(), outcome.missing.end());
    outcome.missing.erase(std::unique(outcome.missing.begin(), outcome.missing.end()),
                          outcome.missing.end());
    return outcome;
}

}  // namespace mendora
