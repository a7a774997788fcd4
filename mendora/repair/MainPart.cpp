// MainPart.cpp -- find the package's main part through its relationships and content types
#include "MainPart.h"

#include <strings.h>
#include <tinyxml2.h>

#include <optional>

#include "PartIndex.h"
#include "PartTarget.h"
#include "StrictXml.h"
#include "platform/Files.h"
#include "platform/Utf16.h"

namespace mendora {
namespace {

// Compared whole and with letter case, so a type that merely contains one of these does not count.
constexpr std::string_view kMainRelationshipTypes[] = {
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument",
    "http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument",
};

// The bookkeeping part at `name`, loaded when it passes the strict check's
// bounds: a crafted one is never loaded whole.
bool Load(const COfficeFile& file, const char* name, tinyxml2::XMLDocument* doc) {
    // The name is appended as it is, so `workDir` must end with a separator.
    const std::string path = platform::Utf16ToUtf8(file.workDir) + name;
    // The order matters: the strict check runs before the parser sees the file, and the root test
    // lets callers use RootElement() without a null check.
    return IsStrictXmlFile(path, nullptr, XmlNamespaces::kIgnored) &&
           doc->LoadFile(path.c_str()) == tinyxml2::XML_SUCCESS && doc->RootElement() != nullptr;
}

bool IsMainRelationship(const tinyxml2::XMLElement& rel) {
    const char* type = rel.Attribute("Type");
    const char* mode = rel.Attribute("TargetMode");
    // The null test must come first, because comparing a string_view with a null pointer is
    // undefined. A missing TargetMode counts as internal.
    if (type == nullptr || (mode != nullptr && ::strcasecmp(mode, "External") == 0)) {
        return false;
    }
    for (const std::string_view main : kMainRelationshipTypes) {
        if (main == type) {
            return true;
        }
    }
    return false;
}

// Of the parts `named` lists (in the order they were named), the first that
// is there; else the first named.
struct Named {
    // One Named collects from both sources in turn. If "a.xml" is named but lost and "b.xml" is
    // named and there, `first` is "a.xml" and `present` is "b.xml".
    std::optional<std::string> present;
    std::optional<std::string> first;

    void Add(const PartIndex& parts, const std::string& name) {
        // Once a part that is there has been found, later names change nothing. An empty name is
        // no candidate, so it cannot become `first` either.
        if (name.empty() || present) {
            return;
        }
        // Set once, so a lost part named by a relationship keeps precedence over one named later
        // by an Override.
        if (!first) {
            first = name;
        }
        present = parts.Find(name);
    }
};

// Goes through the root's children in document order without checking their element names; the
// Type and Target attributes decide. A file that cannot be loaded adds nothing.
void FromRelationships(const COfficeFile& file, const PartIndex& parts, Named* named) {
    tinyxml2::XMLDocument doc;
    if (!Load(file, "_rels/.rels", &doc)) {
        return;
    }
    for (const tinyxml2::XMLElement* rel = doc.RootElement()->FirstChildElement(); rel != nullptr;
         rel = rel->NextSiblingElement()) {
        const char* target = rel->Attribute("Target");
        if (target != nullptr && IsMainRelationship(*rel)) {
            // The empty base stands for the package root, which the targets in "_rels/.rels" are
            // relative to.
            named->Add(parts, ResolvePartTarget("", target));
        }
    }
}

void FromContentTypes(const COfficeFile& file, const PartIndex& parts, Named* named) {
    tinyxml2::XMLDocument doc;
    if (!Load(file, "[Content_Types].xml", &doc)) {
        return;
    }
    const PackageFormat format = file.Profile().format;
    for (const tinyxml2::XMLElement* e = doc.RootElement()->FirstChildElement(); e != nullptr;
         e = e->NextSiblingElement()) {
        const char* partName = e->Attribute("PartName");
        const char* type = e->Attribute("ContentType");
        // Default elements carry an Extension and no PartName, so they drop out here.
        if (partName != nullptr && type != nullptr && IsMainContentType(format, type)) {
            named->Add(parts, ResolvePartTarget("", partName));
        }
    }
}

// A part under another name that the format's table types as the main part.
std::optional<std::string> TypedAsMain(const COfficeFile& file) {
    const FormatProfile& profile = file.Profile();
    const std::string workDir = platform::Utf16ToUtf8(file.workDir);
    for (const std::u16string& name : file.partList) {
        if (LowerAscii(name).ends_with(u".rels")) {
            continue;  // typed by the relationships Default, whatever the table says
        }
        // The table's fragments expect the leading "/", which listed names lack. Empty traits make
        // the lookup return the row's own type; a form or a VBA project could replace it, and the
        // comparison with `mainContentType` would then fail.
        const auto type = ContentTypeForPart(profile, u"/" + name, PackageTraits{});
        const std::string name8 = platform::Utf16ToUtf8(name);
        // A listed name may have no file behind it, so the disk is asked before the name is
        // accepted.
        if (type && *type == profile.mainContentType && platform::IsRegularFile(workDir + name8)) {
            return name8;
        }
    }
    return std::nullopt;
}

}  // namespace

// Each step runs only when those before it found no part that is there. The result may name a part
// that does not exist, so a caller must not take it as proof of a file.
std::string FindMainPart(const COfficeFile& file) {
    const PartIndex parts(file);
    Named named;
    FromRelationships(file, parts, &named);
    if (!named.present) {
        FromContentTypes(file, parts, &named);
    }
    if (named.present) {
        return *named.present;
    }
    const std::string usual = platform::Utf16ToUtf8(file.Profile().mainPart);
    // Returns the stored spelling rather than the usual one, so that the name also works as a path
    // on a case-sensitive file system.
    if (const auto stored = parts.Find(usual)) {
        return *stored;
    }
    if (const auto typed = TypedAsMain(file)) {
        return *typed;
    }
    return named.first.value_or(usual);
}

// Reads `outcome.mainPartName`, so it must run after that has been set; an empty name leaves no
// note. A name that differs from the usual one only in case needs none, since part names are
// compared without case.
void TypeMainPartAsMain(COfficeFile& file) {
    const std::string usual = platform::Utf16ToUtf8(file.Profile().mainPart);
    RepairOutcome& outcome = file.outcome;
    if (!outcome.mainPartName.empty() && LowerAscii(outcome.mainPartName) != LowerAscii(usual)) {
        outcome.typedLike[outcome.mainPartName] = usual;
    }
}

}  // namespace mendora
