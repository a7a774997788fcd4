// WriteRootRelationships.cpp -- write _rels/.rels afresh
//
// The package relationships tell a reader where the main document and the
// document properties are. A relationship to a part that is not in the package,
// or that is cut off, makes readers refuse the whole package, and a cut-off file
// typically loses its properties parts (they are written last), so each
// properties relationship is written only when its part was salvaged whole. The
// main document relationship is always written.
#include <tinyxml2.h>

#include "COfficeFile.h"
#include "MainPart.h"
#include "PackageCheck.h"
#include "PartIndex.h"
#include "XmlFile.h"
#include "platform/Files.h"
#include "platform/Utf16.h"

namespace mendora {
namespace {

enum class When { kAlways, kPartPresent };

struct RootRelationship {
    const char* id;
    const char* transitionalType;
    const char* strictType;  // Strict Open XML spells most types differently
    const char* target;      // nullptr: the package's main part
    When when;
};

constexpr RootRelationship kRows[] = {
    {"rId3",
     "http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties",
     "http://purl.oclc.org/ooxml/officeDocument/relationships/extendedProperties",
     "docProps/app.xml", When::kPartPresent},
    {"rId2",
     "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
     "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
     "docProps/core.xml", When::kPartPresent},
    {"rId1", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument",
     "http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument", nullptr,
     When::kAlways},
    {"rId4",
     "http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties",
     "http://purl.oclc.org/ooxml/officeDocument/relationships/customProperties",
     "docProps/custom.xml", When::kPartPresent},
};

constexpr char kNamespace[] = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr char kStrictMarker[] = "http://purl.oclc.org/ooxml/";

// A Strict Open XML package declares its own namespaces in the main part; its
// relationships must use the Strict types to be found.
bool IsStrict(const std::string& mainPartPath) {
    const platform::UniqueFd fd = platform::OpenRegularFile(mainPartPath);
    std::string head(4096, '\0');
    head.resize(fd.IsOpen() ? platform::ReadAt(fd.Get(), head.data(), head.size(), 0) : 0);
    return head.find(kStrictMarker) != std::string::npos;
}

}  // namespace

bool COfficeFile::WriteRootRelationships(std::string* err) {
    const std::string workDir8 = platform::Utf16ToUtf8(workDir);
    const PartIndex parts(*this);
    // The main part the steps before found (or rebuilt); found now when they
    // did not run.
    const std::string main =
        outcome.mainPartName.empty() ? FindMainPart(*this) : outcome.mainPartName;
    const bool strict = IsStrict(workDir8 + main);
    tinyxml2::XMLDocument doc;
    doc.InsertEndChild(
        doc.NewDeclaration(R"(xml version="1.0" encoding="utf-8" standalone="yes")"));
    tinyxml2::XMLElement* root = doc.NewElement("Relationships");
    doc.InsertEndChild(root);
    root->SetAttribute("xmlns", kNamespace);
    for (const RootRelationship& row : kRows) {
        std::string target = main;
        if (row.target != nullptr) {
            const auto stored = parts.Find(row.target);
            if (!stored && row.when == When::kPartPresent) {
                continue;
            }
            target = stored.value_or(row.target);
        }
        if (row.when == When::kPartPresent && !IsUsablePart(workDir8 + target)) {
            continue;
        }
        tinyxml2::XMLElement* rel = doc.NewElement("Relationship");
        rel->SetAttribute("Id", row.id);
        rel->SetAttribute("Type", strict ? row.strictType : row.transitionalType);
        rel->SetAttribute("Target", target.c_str());
        root->InsertEndChild(rel);
    }
    // A file or a link named `_rels` stands where the folder must be.
    const std::string folder = workDir8 + "_rels";
    if (!platform::IsFolder(folder) &&
        (!RemoveInTheWay(folder, err) || !platform::MakeFolder(folder))) {
        if (err != nullptr && err->empty()) {
            *err = folder + ": cannot be made a folder";
        }
        return false;
    }
    return WritePart(folder + "/.rels", PrintXml(doc), err);
}

}  // namespace mendora
