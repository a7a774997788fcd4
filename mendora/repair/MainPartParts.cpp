// MainPartParts.cpp -- numbered parts, relationships and writing for the main-part rebuild
#include "MainPartParts.h"

#include <tinyxml2.h>

#include <algorithm>
#include <set>

#include "PartIndex.h"
#include "XmlFile.h"
#include "platform/Files.h"
#include "platform/Utf16.h"

namespace mendora {
namespace {

constexpr char kRelationshipsNamespace[] =
    "http://schemas.openxmlformats.org/package/2006/relationships";
// Nine digits reach at most 999999999, so the sum in NumberIn cannot overflow.
constexpr size_t kMaxDigits = 9;

// The number in `lower` when it is `prefix` + digits + ".xml".
std::optional<uint64_t> NumberIn(std::string_view lower, std::string_view prefix) {
    // Both arguments must already be in lower case.
    if (!lower.starts_with(prefix) || !lower.ends_with(".xml")) {
        return std::nullopt;
    }
    // For "ppt/slides/slide12.xml" and the prefix "ppt/slides/slide" this takes 22 - 16 - 4 = 2
    // characters from position 16: "12".
    const std::string_view digits = lower.substr(prefix.size(), lower.size() - prefix.size() - 4);
    if (digits.empty() || digits.size() > kMaxDigits ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    uint64_t number = 0;
    for (const char c : digits) {
        number = number * 10 + uint64_t(c - '0');
    }
    return number;
}

// Makes the folder of `name` inside the workspace, clearing a file or link in the way.
bool MakeFolderOf(const std::string& workDir, const std::string& name, std::string* err) {
    // Takes the folders from the outermost inwards: "ppt/_rels/presentation.xml.rels" checks
    // "ppt", then "ppt/_rels". A name without a slash needs no folder and succeeds.
    for (size_t slash = name.find('/'); slash != std::string::npos;
         slash = name.find('/', slash + 1)) {
        const std::string folder = workDir + name.substr(0, slash);
        // An existing folder is left alone with its contents; only something else at that path is
        // removed.
        if (!platform::IsFolder(folder) &&
            (!RemoveInTheWay(folder, err) || !platform::MakeFolder(folder))) {
            // A reason already in *err is kept; the general one only fills an empty string.
            if (err != nullptr && err->empty()) {
                *err = folder + ": cannot be made a folder";
            }
            return false;
        }
    }
    return true;
}

void AddToList(COfficeFile& file, const std::string& name) {
    const std::u16string name16 = platform::Utf8ToUtf16(name);
    // Keeps a part that is rewritten under its listed name from being listed twice.
    if (std::find(file.partList.begin(), file.partList.end(), name16) == file.partList.end()) {
        file.partList.push_back(name16);
    }
}

}  // namespace

// Sorts the listed names into two groups, orders each by its own rule and joins them, numbered
// parts first.
std::vector<NumberedPart> NumberedParts(const COfficeFile& file, std::string_view folder,
                                        std::string_view stem) {
    const std::string prefix = LowerAscii(std::string(folder) + std::string(stem));
    const std::string workDir = platform::Utf16ToUtf8(file.workDir);
    const std::string lowerFolder = LowerAscii(std::string(folder));
    std::vector<NumberedPart> parts, others;
    std::set<std::string> seen;
    for (const std::u16string& name16 : file.partList) {
        const std::string name = platform::Utf16ToUtf8(name16);
        const std::string lower = LowerAscii(name);
        // A further "/" after the folder means a subfolder, so "ppt/slides/old/slide1.xml" is not
        // taken for "ppt/slides/". `folder` must end with its slash for this to hold.
        const bool inFolder = lower.starts_with(lowerFolder) && lower.ends_with(".xml") &&
                              lower.find('/', lowerFolder.size()) == std::string::npos;
        if (!inFolder || !seen.insert(lower).second || !platform::IsRegularFile(workDir + name)) {
            continue;
        }
        // An unnumbered part gets 0, which "slide0.xml" also has, so `numbered` is what tells them
        // apart.
        const auto number = NumberIn(lower, prefix);
        (number ? parts : others).push_back({number.value_or(0), name, number.has_value()});
    }
    // "slide1.xml" and "slide01.xml" share the number 1; the stable sort leaves them in list
    // order.
    std::stable_sort(parts.begin(), parts.end(), [](const NumberedPart& a, const NumberedPart& b) {
        return a.number < b.number;
    });
    std::sort(others.begin(), others.end(),
              [](const NumberedPart& a, const NumberedPart& b) { return a.name < b.name; });
    parts.insert(parts.end(), others.begin(), others.end());
    return parts;
}

// With the folder "ppt/slides/" and the stem "slide", "ppt/slides/slideX.xml" is noted as typed
// like "ppt/slides/slide1.xml". That name serves only as a pattern, and no such part has to exist.
void TypeUnnumberedLikeTheirSiblings(COfficeFile& file, const std::vector<NumberedPart>& parts,
                                     std::string_view folder, std::string_view stem) {
    for (const NumberedPart& part : parts) {
        if (!part.numbered) {
            file.outcome.typedLike[part.name] = std::string(folder) + std::string(stem) + "1.xml";
        }
    }
}

// Searches raw bytes without parsing, so damage further down the part does not matter. A name that
// begins within the first 4096 bytes but runs past them is not found.
bool HeadNames(const std::string& path, std::string_view namespaceUri) {
    const platform::UniqueFd fd = platform::OpenRegularFile(path);
    std::string head(4096, '\0');
    // Cuts the buffer to what was read; a file that cannot be opened leaves it empty, and the
    // answer is false.
    head.resize(fd.IsOpen() ? platform::ReadAt(fd.Get(), head.data(), head.size(), 0) : 0);
    return head.find(namespaceUri) != std::string::npos;
}

// The view points into the element's own name, so it must not outlive the document.
std::string_view LocalName(const tinyxml2::XMLElement* e) {
    const std::string_view name = e->Name();
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Accepting a null parent lets calls be nested, as in Child(Child(root, "a"), "b"), with one null
// check at the end. Deeper descendants are not searched.
const tinyxml2::XMLElement* Child(const tinyxml2::XMLElement* parent, std::string_view local) {
    for (const tinyxml2::XMLElement* e = parent != nullptr ? parent->FirstChildElement() : nullptr;
         e != nullptr; e = e->NextSiblingElement()) {
        if (LocalName(e) == local) {
            return e;
        }
    }
    return nullptr;
}

// Built as a document rather than by joining strings, so the printer escapes characters such as
// "&" in a target.
std::string RelationshipsText(const std::vector<Relationship>& rels) {
    tinyxml2::XMLDocument doc;
    doc.InsertEndChild(
        doc.NewDeclaration(R"(xml version="1.0" encoding="UTF-8" standalone="yes")"));
    tinyxml2::XMLElement* root = doc.NewElement("Relationships");
    doc.InsertEndChild(root);
    // The children carry no prefix, so this default namespace covers them as well.
    root->SetAttribute("xmlns", kRelationshipsNamespace);
    for (const Relationship& rel : rels) {
        tinyxml2::XMLElement* e = doc.NewElement("Relationship");
        e->SetAttribute("Id", rel.id.c_str());
        e->SetAttribute("Type", rel.type.c_str());
        e->SetAttribute("Target", rel.target.c_str());
        root->InsertEndChild(e);
    }
    return PrintXml(doc);
}

// With the folder "xl/", "xl/worksheets/sheet1.xml" becomes "worksheets/sheet1.xml", while
// "XL/worksheets/sheet1.xml" becomes "/XL/worksheets/sheet1.xml", because the prefix is compared
// with case.
std::string TargetFrom(std::string_view folder, const std::string& name) {
    return name.starts_with(folder) ? name.substr(folder.size()) : "/" + name;
}

bool WriteRebuiltPair(COfficeFile& file, const std::string& mainName, const std::string& mainText,
                      const std::string& relsName, const std::string& relsText, std::string* err) {
    const std::string workDir = platform::Utf16ToUtf8(file.workDir);
    if (!MakeFolderOf(workDir, relsName, err) || !WritePart(workDir + relsName, relsText, err)) {
        return false;
    }
    // Listed only once written, so a failed write adds no name. If the main part fails after this,
    // the relationships part stays on disk and in the list.
    AddToList(file, relsName);
    if (!MakeFolderOf(workDir, mainName, err) || !WritePart(workDir + mainName, mainText, err)) {
        return false;
    }
    AddToList(file, mainName);
    return true;
}

}  // namespace mendora
