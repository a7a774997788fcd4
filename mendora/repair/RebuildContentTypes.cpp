// RebuildContentTypes.cpp -- write [Content_Types].xml afresh from the parts found
//
// Every part of the package must get a content type, either from an Override
// naming it or from the Default of its extension; an element without a type,
// or a part without one, makes conforming readers reject the whole package.
// So each found file is typed in this order:
//   - the content-types part itself, a top-level "Thumbs.db", folders, and
//     relationship parts (covered by the fixed "rels" Default): nothing;
//   - a binary part (".bin"): an Override of its own, since ActiveX controls,
//     printer settings, VBA projects and OLE objects share the extension;
//   - a name with one of the profile's extension keywords, other than XML: the
//     Default of its extension;
//   - otherwise the profile's part table: an Override; a part no row types is
//     reported on the diagnostic stream and left to the Default of its
//     extension (the fixed "xml" Default for XML).
// Defaults are written once per extension, compared without letter case, as a
// reader compares them.
#include <algorithm>
#include <set>

#include "COfficeFile.h"
#include "Diagnostics.h"
#include "XmlFile.h"
#include "platform/Files.h"
#include "platform/Utf16.h"

namespace mendora {
namespace {

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

constexpr char kNamespace[] = "http://schemas.openxmlformats.org/package/2006/content-types";

std::string LowerAscii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return text;
}

// What a reader takes for the extension: the text after the last dot of the
// last segment; empty when it has none.
std::u16string ExtensionOf(const std::u16string& name) {
    const size_t slash = name.find_last_of(u'/');
    const size_t dot = name.find_last_of(u'.');
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) {
        return {};
    }
    return name.substr(dot + 1);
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
    }

    void Type(const std::u16string& name) {
        if (name.find(u'.') == std::u16string::npos || name == u"[Content_Types].xml" ||
            name == u"Thumbs.db" || platform::IsFolder(Path(name))) {
            return;
        }
        const std::u16string extension = ExtensionOf(name);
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
        if (keyword && lower != "xml") {
            EnsureDefault(extension);
            return;
        }
        if (const auto type = ContentTypeForPart(profile_, partName, traits_)) {
            AddOverride(partName, *type);
            return;
        }
        if (!keyword) {
            DiagnosticStream() << profile_.unknownPartDiagnostic;
        }
        if (extension.empty()) {
            AddOverride(partName, "application/octet-stream");  // no Default can reach it
        } else {
            EnsureDefault(extension);
        }
    }

    bool Save() { return SaveXml(doc_, Path(u"[Content_Types].xml")); }

private:
    std::string Path(const std::u16string& name) const {
        return platform::Utf16ToUtf8(file_.workDir + name);
    }

    // Media parts named ".bin" are pictures; their first bytes say which kind.
    std::string BinaryType(const std::u16string& name, const std::u16string& partName) {
        if (name.find(u"/media/") != std::u16string::npos) {
            std::string head(64, '\0');
            const platform::UniqueFd fd = platform::OpenRegularFile(Path(name));
            head.resize(fd.IsOpen() ? platform::ReadAt(fd.Get(), head.data(), head.size(), 0) : 0);
            if (const std::string_view sniffed = SniffImageType(head); !sniffed.empty()) {
                return std::string(sniffed);
            }
        }
        return std::string(ContentTypeForBinaryPart(profile_, partName));
    }

    void EnsureDefault(const std::u16string& extension) {
        const std::string text = platform::Utf16ToUtf8(extension);
        if (!written_.contains(LowerAscii(text))) {
            AddDefault(text, ContentTypeForExtension(file_.extensionCodes, extension));
        }
    }

    void AddDefault(const std::string& extension, const std::string& type) {
        written_.insert(LowerAscii(extension));
        XMLElement* element = doc_.NewElement("Default");
        element->SetAttribute("Extension", extension.c_str());
        element->SetAttribute("ContentType", type.c_str());
        types_->InsertEndChild(element);
    }

    void AddOverride(const std::u16string& partName, std::string_view type) {
        XMLElement* element = doc_.NewElement("Override");
        element->SetAttribute("PartName", platform::Utf16ToUtf8(partName).c_str());
        element->SetAttribute("ContentType", std::string(type).c_str());
        types_->InsertEndChild(element);
    }

    COfficeFile& file_;
    const FormatProfile& profile_;
    PackageTraits traits_;
    XMLDocument doc_;
    XMLElement* types_ = nullptr;
    std::set<std::string> written_;
};

}  // namespace

void COfficeFile::RebuildContentTypes() {
    Rebuild rebuild(*this);
    for (const std::u16string& name : partList) {
        rebuild.Type(name);
    }
    rebuild.Save();  // a failure leaves the part missing; the packer then stores a folder entry
}

}  // namespace mendora
