// PruneRootRelationships.cpp -- drop package relationships that lead nowhere
#include <strings.h>
#include <tinyxml2.h>

#include "MainPart.h"
#include "PackageCheck.h"
#include "PartIndex.h"
#include "PartTarget.h"
#include "XmlFile.h"
#include "platform/Files.h"
#include "platform/Utf16.h"

namespace mendora {
namespace {

// Only the ending of Type is compared, so the transitional and strict forms of this relationship
// type both match; no Type means false.
bool IsMainDocument(const tinyxml2::XMLElement& relationship) {
    const char* type = relationship.Attribute("Type");
    return type != nullptr && std::string_view(type).ends_with("/officeDocument");
}

bool IsExternal(const tinyxml2::XMLElement& relationship) {
    const char* mode = relationship.Attribute("TargetMode");
    return mode != nullptr && ::strcasecmp(mode, "External") == 0;
}

}  // namespace

// A file that does not load, or has no root element, gives the untouched default result, just like
// a file with nothing to remove. The file on disk is not written here.
RootRelationshipsPrune PruneRootRelationships(const std::string& path, const COfficeFile& file) {
    RootRelationshipsPrune result;
    tinyxml2::XMLDocument doc;
    if (doc.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS || doc.RootElement() == nullptr) {
        return result;
    }
    const PartIndex parts(file);
    const std::string workDir = platform::Utf16ToUtf8(file.workDir);
    bool removed = false;
    tinyxml2::XMLElement* root = doc.RootElement();
    for (tinyxml2::XMLElement* rel = root->FirstChildElement(); rel != nullptr;) {
        // Taken before DeleteChild frees rel, which could not be asked for its sibling afterwards.
        tinyxml2::XMLElement* next = rel->NextSiblingElement();
        const char* target = rel->Attribute("Target");
        if (target != nullptr && !IsExternal(*rel)) {
            const std::string part = ResolvePartTarget("", target);
            const auto stored = parts.Find(part);
            const bool main = IsMainDocument(*rel);
            // The main document only has to be stored; other parts must also pass IsUsablePart.
            const bool keep = stored && (main || IsUsablePart(workDir + *stored));
            if (TargetNamesNoPart("", target) || (!part.empty() && !keep)) {
                if (main) {
                    result.rebuild =
                        true;  // a package without its main relationship opens as nothing
                }
                // A part that is stored but unusable loses its relationship without being listed
                // as missing.
                if (!part.empty() && !stored) {
                    result.missing.push_back(part);
                }
                root->DeleteChild(rel);
                removed = true;
            }
        }
        rel = next;
    }
    // When the main relationship was dropped, the edited document is discarded and only the
    // rebuild flag tells the caller.
    if (removed && !result.rebuild) {
        result.text = PrintXml(doc);
    }
    return result;
}

}  // namespace mendora
