// PackageCheck.cpp -- test-load a bookkeeping part; rebuild or mend it
#include "PackageCheck.h"

#include <strings.h>
#include <tinyxml2.h>
#include <unistd.h>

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

bool IsWellFormedXml(const std::string& path) {
    // tinyxml2 stops reading at a zero byte, so a part padded with zeros after
    // its end (a damaged declared size) would pass; other readers refuse it.
    const auto bytes = platform::ReadWholeFile(path);
    if (!bytes || bytes->find('\0') != std::string::npos) {
        return false;
    }
    tinyxml2::XMLDocument doc;
    return doc.Parse(bytes->data(), bytes->size()) == tinyxml2::XML_SUCCESS;
}

bool IsUsablePart(const std::string& path) {
    return platform::IsRegularFile(path) && (!path.ends_with(".xml") || IsWellFormedXml(path));
}

bool PruneRootRelationships(const std::string& path, const std::string& workDir) {
    tinyxml2::XMLDocument doc;
    if (doc.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS || doc.RootElement() == nullptr) {
        return false;
    }
    bool removed = false;
    tinyxml2::XMLElement* root = doc.RootElement();
    for (tinyxml2::XMLElement* rel = root->FirstChildElement(); rel != nullptr;) {
        tinyxml2::XMLElement* next = rel->NextSiblingElement();
        const char* target = rel->Attribute("Target");
        if (target != nullptr && !IsExternal(*rel)) {
            const std::string part = ResolvePackageTarget(target);
            const bool keep = IsMainDocument(*rel) ? platform::IsRegularFile(workDir + part)
                                                   : IsUsablePart(workDir + part);
            if (!part.empty() && !keep) {
                root->DeleteChild(rel);
                removed = true;
            }
        }
        rel = next;
    }
    return removed && SaveXml(doc, path);
}

bool CheckPartSteps(COfficeFile& repairer, const std::u16string& path) {
    const std::string path8 = platform::Utf16ToUtf8(path);
    if (IsWellFormedXml(path8)) {
        if (path.ends_with(u"_rels/.rels")) {
            PruneRootRelationships(path8, platform::Utf16ToUtf8(repairer.workDir));
        }
        return false;
    }
    ::unlink(path8.c_str());  // a missing file is no error
    if (path.find(u".rels") != std::u16string::npos) {
        repairer.WriteRootRelationships();
    } else if (path.find(u"[Content_Types].xml") != std::u16string::npos) {
        repairer.RebuildContentTypes();
    }
    return false;
}

}  // namespace mendora
