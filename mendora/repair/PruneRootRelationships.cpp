// PruneRootRelationships.cpp -- drop package relationships that lead nowhere
#include <strings.h>
#include <tinyxml2.h>

#include "PackageCheck.h"
#include "PartIndex.h"
#include "XmlFile.h"
#include "platform/Files.h"
#include "platform/Utf16.h"

namespace mendora {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The part a package relationship's Target names, relative to the package
// root: without fragment, percent escapes decoded, "." and ".." resolved.
// Empty when the target is not a part of this package.
std::string ResolvePackageTarget(std::string_view target) {
    if (target.find("://") != std::string_view::npos) {
        return {};  // an absolute URI, even without TargetMode="External"
    }
    target = target.substr(0, target.find('#'));
    std::string decoded;
    for (size_t i = 0; i < target.size(); ++i) {
        if (target[i] == '%' && i + 2 < target.size() && HexValue(target[i + 1]) >= 0 &&
            HexValue(target[i + 2]) >= 0) {
            decoded += char(HexValue(target[i + 1]) * 16 + HexValue(target[i + 2]));
            i += 2;
        } else {
            decoded += target[i];
        }
    }
    std::vector<std::string> segments;
    size_t start = 0;
    while (start <= decoded.size()) {
        size_t end = decoded.find('/', start);
        if (end == std::string::npos)
            end = decoded.size();
        const std::string segment = decoded.substr(start, end - start);
        if (segment == "..") {
            if (!segments.empty())
                segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = end + 1;
    }
    std::string resolved;
    for (const std::string& segment : segments) {
        resolved += (resolved.empty() ? "" : "/") + segment;
    }
    return resolved;
}

bool IsMainDocument(const tinyxml2::XMLElement& relationship) {
    const char* type = relationship.Attribute("Type");
    return type != nullptr && std::string_view(type).ends_with("/officeDocument");
}

bool IsExternal(const tinyxml2::XMLElement& relationship) {
    const char* mode = relationship.Attribute("TargetMode");
    return mode != nullptr && ::strcasecmp(mode, "External") == 0;
}

}  // namespace

std::optional<std::string> PrunedRootRelationships(const std::string& path,
                                                   const COfficeFile& file) {
    tinyxml2::XMLDocument doc;
    if (doc.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS || doc.RootElement() == nullptr) {
        return std::nullopt;
    }
    const PartIndex parts(file);
    const std::string workDir = platform::Utf16ToUtf8(file.workDir);
    bool removed = false;
    tinyxml2::XMLElement* root = doc.RootElement();
    for (tinyxml2::XMLElement* rel = root->FirstChildElement(); rel != nullptr;) {
        tinyxml2::XMLElement* next = rel->NextSiblingElement();
        const char* target = rel->Attribute("Target");
        if (target != nullptr && !IsExternal(*rel)) {
            const std::string part = ResolvePackageTarget(target);
            const auto stored = parts.Find(part);
            const bool keep = stored && (IsMainDocument(*rel) || IsUsablePart(workDir + *stored));
            if (!part.empty() && !keep) {
                root->DeleteChild(rel);
                removed = true;
            }
        }
        rel = next;
    }
    if (!removed) {
        return std::nullopt;
    }
    return PrintXml(doc);
}

}  // namespace mendora
