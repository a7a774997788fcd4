// RebuildContentTypes.cpp -- write [Content_Types].xml afresh from the parts found
//
// Every part of the package must get exactly one content type, either from an
// Override naming it or from the Default of its extension; an element without
// a type, a Default for an empty extension, or a part without any type makes
// conforming readers reject the whole package. So each file the packer will
// pack is typed in this order:
//   - the content-types part itself, folders, and relationship parts (covered
//     by the fixed "rels" Default): nothing;
//   - a binary part (".bin"): an Override of its own, since ActiveX controls,
//     printer settings, VBA projects and OLE objects share the extension;
//   - a name with one of the profile's extension keywords, other than XML: the
//     Default of its extension;
//   - otherwise the profile's part table: an Override; a part no row types is
//     reported on the diagnostic stream and left to the Default of its
//     extension (the fixed "xml" Default for XML);
//   - a part that no Default can reach (no extension after the last "/", or
//     one that a Default may not name) gets an Override instead.
// Defaults are written once per extension, and Overrides once per part name,
// compared without letter case, as a reader compares them. The result is then
// read back and every packed part looked up in it before it is written.
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <set>

#include "COfficeFile.h"
#include "Diagnostics.h"
#include "PartIndex.h"
#include "PartTarget.h"
#include "StrictXml.h"
#include "XmlFile.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/Utf16.h"

namespace mendora {
namespace {

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

constexpr char kNamespace[] = "http://schemas.openxmlformats.org/package/2006/content-types";
constexpr char16_t kSelf[] = u"[Content_Types].xml";

// A part name as an Override may carry it. XML cannot hold control characters
// or bytes that are not UTF-8 (kept in the name as U+DC80+byte), so those are
// written as a URI writes them, "%" and two hex digits, and the rest as stored:
// a salvaged part whose name holds them still gets its type, and the rebuilt
// list stays well-formed.
std::string PartNameAttribute(std::u16string_view partName) {
    constexpr char kHex[] = "0123456789ABCDEF";
    std::u16string kept;
    std::string out;
    const auto flush = [&] {
        out += platform::Utf16ToUtf8(kept);
        kept.clear();
    };
    for (const char16_t unit : partName) {
        const bool rawByte = unit >= 0xDC80 && unit <= 0xDCFF;
        if (!rawByte && unit >= 0x20 && unit != 0x7F && unit != 0xFFFE && unit != 0xFFFF) {
            kept.push_back(unit);
            continue;
        }
        flush();
        const std::string bytes = rawByte ? std::string(1, char(unit - 0xDC00))
                                          : platform::Utf16ToUtf8(std::u16string(1, unit));
        for (const unsigned char byte : bytes) {
            out += {'%', kHex[byte >> 4], kHex[byte & 0xF]};
        }
    }
    flush();
    return out;
}

// An extension a Default element may name and whose derived content type is a
// valid media type: ASCII letters, digits and a few marks, nothing else.
bool IsPlainExtension(std::u16string_view extension) {
    return !extension.empty() && std::all_of(extension.begin(), extension.end(), [](char16_t c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
               std::u16string_view(u"-_+~!$&'*").find(c) != std::u16string_view::npos;
    });
}

// The packer reads each listed file through open(), so what opens as a
// regular file is packed as one and needs a type.
bool IsPackedAsFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Every part some relationship of the package names, by its stored name.
std::set<std::string> NamedByRelationships(const COfficeFile& file) {
    const std::string workDir = platform::Utf16ToUtf8(file.workDir);
    std::set<std::string> named;
    for (const std::u16string& name16 : file.partList) {
        const std::string name = platform::Utf16ToUtf8(name16);
        const size_t slash = name.rfind('/');
        if (!LowerAscii(name).ends_with(".rels") || slash == std::string::npos ||
            !(slash == 5 ? name.starts_with("_rels") : name.substr(0, slash).ends_with("/_rels")) ||
            !IsStrictXmlFile(workDir + name, nullptr, XmlNamespaces::kIgnored)) {
            continue;
        }
        const std::string folder = name.substr(0, slash + 1 - 6);  // without "_rels/"
        XMLDocument doc;
        if (doc.LoadFile((workDir + name).c_str()) != tinyxml2::XML_SUCCESS) {
            continue;
        }
        for (const XMLElement* rel = doc.RootElement()->FirstChildElement(); rel != nullptr;
             rel = rel->NextSiblingElement()) {
            if (const char* target = rel->Attribute("Target")) {
                named.insert(ResolvePartTarget(folder, target));
            }
        }
    }
    return named;
}

// Of names that differ only in ASCII case (one part to a reader, so one
// Override), those whose twin a relationship names while they are not: the
// Override goes to the part the package uses. Relationships are read only
// when there are twins.
std::set<std::u16string> LesserTwins(const COfficeFile& file) {
    std::map<std::u16string, std::vector<std::u16string>> byLower;
    bool twins = false;
    for (const std::u16string& name : file.partList) {
        auto& group = byLower[LowerAscii(name)];
        group.push_back(name);
        twins = twins || group.size() > 1;
    }
    std::set<std::u16string> lesser;
    if (!twins) {
        return lesser;
    }
    const std::set<std::string> named = NamedByRelationships(file);
    for (const auto& [lower, group] : byLower) {
        const auto chosen = std::find_if(group.begin(), group.end(), [&](const std::u16string& n) {
            return named.contains(platform::Utf16ToUtf8(n));
        });
        if (group.size() > 1 && chosen != group.end()) {
            for (const std::u16string& name : group) {
                if (name != *chosen) {
                    lesser.insert(name);
                }
            }
        }
    }
    return lesser;
}

class Rebuild {
public:
    Rebuild(COfficeFile& file) : file_(file), profile_(file.Profile()) {
        doc_.InsertEndChild(
            doc_.NewDeclaration(R"(xml version="1.0" encoding="UTF-8" standalone="yes")"));
        types_ = doc_.NewElement("Types");
        doc_.InsertEndChild(types_);
        types_->SetAttribute("xmlns", kNamespace);
        AddDefault("rels", "application/vnd.openxmlformats-package.relationships+xml");
        AddDefault("xml", "application/xml");
        traits_.hasVbaProject = std::any_of(file.partList.begin(), file.partList.end(),
                                            [](auto& n) { return n.ends_with(u"vbaProject.bin"); });
        traits_.form = file.form;
        lesserTwins_ = LesserTwins(file);
    }

    void Type(const std::u16string& name) {
        // Whatever stands below a folder named like this part is removed
        // before the rebuilt part is written.
        if (name.starts_with(kSelf) || !IsPackedAsFile(Path(name))) {
            return;
        }
        if (lesserTwins_.contains(name)) {
            // Its twin's Override names it too, for a reader.
            return;
        }
        const std::u16string extension(platform::ExtensionOf(name));
        const std::string lower = LowerAscii(platform::Utf16ToUtf8(extension));
        const std::u16string partName = u"/" + name;
        if (lower == "rels") {
            return;
        }
        if (lower == "bin") {
            AddOverride(partName, BinaryType(name, partName));
            return;
        }
        const bool keyword = HasExtensionKeyword(profile_, name);
        if (!keyword || lower == "xml") {
            if (const auto type = ContentTypeForPart(profile_, TypedAs(partName), traits_)) {
                AddOverride(partName, *type);
                return;
            }
            // A top-level Thumbs.db is the system's thumbnail cache, not news.
            if (!keyword && name != u"Thumbs.db" && !profile_.unknownPartDiagnostic.empty()) {
                DiagnosticStream() << platform::Utf16ToUtf8(partName) << ": "
                                   << profile_.unknownPartDiagnostic << "\n";
            }
        }
        if (IsPlainExtension(extension)) {
            EnsureDefault(extension);
        } else {
            AddOverride(partName, UntypedPartType(name));
        }
    }

    std::string Text() const { return PrintXml(doc_); }

private:
    // A part a rebuilt main part lists under a name the tables do not type is
    // typed as the sibling whose place it takes.
    std::u16string TypedAs(const std::u16string& partName) const {
        const auto it = file_.outcome.typedLike.find(platform::Utf16ToUtf8(partName.substr(1)));
        return it == file_.outcome.typedLike.end() ? partName
                                                   : u"/" + platform::Utf8ToUtf16(it->second);
    }

    std::string Path(const std::u16string& name) const {
        return platform::Utf16ToUtf8(file_.workDir + name);
    }

    std::string Head(const std::u16string& name) const {
        std::string head(64, '\0');
        const platform::UniqueFd fd = platform::OpenRegularFile(Path(name));
        head.resize(fd.IsOpen() ? platform::ReadAt(fd.Get(), head.data(), head.size(), 0) : 0);
        return head;
    }

    // Media parts named ".bin" are pictures; their first bytes say which kind.
    std::string BinaryType(const std::u16string& name, const std::u16string& partName) {
        if (name.find(u"/media/") != std::u16string::npos) {
            if (const std::string_view sniffed = SniffImageType(Head(name)); !sniffed.empty()) {
                return std::string(sniffed);
            }
        }
        return std::string(ContentTypeForBinaryPart(profile_, partName));
    }

    // A part no Default can reach: a picture by its first bytes, else bytes.
    std::string UntypedPartType(const std::u16string& name) const {
        const std::string_view sniffed = SniffImageType(Head(name));
        return sniffed.empty() ? "application/octet-stream" : std::string(sniffed);
    }

    void EnsureDefault(const std::u16string& extension) {
        const std::string text = platform::Utf16ToUtf8(extension);
        if (!defaults_.contains(LowerAscii(text))) {
            AddDefault(text, ContentTypeForExtension(file_.extensionCodes, extension));
        }
    }

    void AddDefault(const std::string& extension, const std::string& type) {
        defaults_.insert(LowerAscii(extension));
        XMLElement* element = doc_.NewElement("Default");
        element->SetAttribute("Extension", extension.c_str());
        element->SetAttribute("ContentType", type.c_str());
        types_->InsertEndChild(element);
    }

    void AddOverride(const std::u16string& partName, std::string_view type) {
        // Two stored names that differ only in case are one part to a reader.
        if (!overrides_.insert(LowerAscii(partName)).second) {
            return;
        }
        XMLElement* element = doc_.NewElement("Override");
        element->SetAttribute("PartName", PartNameAttribute(partName).c_str());
        element->SetAttribute("ContentType", std::string(type).c_str());
        types_->InsertEndChild(element);
    }

    COfficeFile& file_;
    const FormatProfile& profile_;
    PackageTraits traits_;
    std::set<std::u16string> lesserTwins_;
    XMLDocument doc_;
    XMLElement* types_ = nullptr;
    std::set<std::string> defaults_;
    std::set<std::u16string> overrides_;
};

// Reads the rebuilt text back as a reader would and checks that every element
// is complete and every file to be packed has a type. The reason on failure.
std::string CheckTypes(const std::string& text, const COfficeFile& file) {
    XMLDocument doc;
    if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS ||
        doc.RootElement() == nullptr) {
        return "does not parse";
    }
    std::set<std::string> defaults, overrides;
    for (const XMLElement* e = doc.RootElement()->FirstChildElement(); e != nullptr;
         e = e->NextSiblingElement()) {
        const bool isDefault = std::string_view(e->Name()) == "Default";
        const char* key = e->Attribute(isDefault ? "Extension" : "PartName");
        const char* type = e->Attribute("ContentType");
        if (key == nullptr || *key == '\0' || type == nullptr || *type == '\0') {
            return std::string("a ") + e->Name() + " element without its name or type";
        }
        (isDefault ? defaults : overrides).insert(LowerAscii(key));
    }
    const std::string workDir = platform::Utf16ToUtf8(file.workDir);
    for (const std::u16string& name : file.partList) {
        const std::string name8 = platform::Utf16ToUtf8(name);
        if (name.starts_with(kSelf) || !IsPackedAsFile(workDir + name8)) {
            continue;
        }
        const std::string extension =
            LowerAscii(platform::Utf16ToUtf8(std::u16string(platform::ExtensionOf(name))));
        if (!overrides.contains(LowerAscii(PartNameAttribute(u"/" + name))) &&
            (extension.empty() || !defaults.contains(extension))) {
            return "no content type for " + name8;
        }
    }
    return {};
}

}  // namespace

bool COfficeFile::RebuildContentTypes(std::string* err) {
    Rebuild rebuild(*this);
    for (const std::u16string& name : partList) {
        rebuild.Type(name);
    }
    const std::string text = rebuild.Text();
    const std::string path = platform::Utf16ToUtf8(workDir) + "[Content_Types].xml";
    if (const std::string fault = CheckTypes(text, *this); !fault.empty()) {
        if (err != nullptr) {
            *err = path + ": the rebuilt list is incomplete: " + fault;
        }
        return false;
    }
    return WritePart(path, text, err);
}

}  // namespace mendora
