// WorkbookRebuild.cpp -- a workbook part listing the sheets that survived
#include "WorkbookRebuild.h"

#include <tinyxml2.h>

#include <set>

#include "AppSheetNames.h"
#include "PartIndex.h"
#include "XmlFile.h"
#include "platform/Utf16.h"

namespace mendora {
namespace {

// Writes a new workbook part and its relationships part from the sheet parts found in the package.
// ListSheets collects them kind by kind and gives each a unique name, taken from the extended
// properties when GivenNames accepts them and numbered otherwise. RebuildWorkbook turns that list
// into sheet elements and relationships, adds relationships for the companion parts that exist,
// and passes both texts to WriteRebuiltPair together, since the ids in one must match those in the
// other.
constexpr char kFolder[] = "xl/";

// The two members are chosen as a pair, so a workbook never mixes transitional and strict names.
struct Namespaces {
    const char* main;
    const char* relationships;  // also the stem of the relationship types
};
constexpr Namespaces kTransitional{
    "http://schemas.openxmlformats.org/spreadsheetml/2006/main",
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships"};
constexpr Namespaces kStrict{"http://purl.oclc.org/ooxml/spreadsheetml/main",
                             "http://purl.oclc.org/ooxml/officeDocument/relationships"};
// Used whole in both dialects, not built from the relationships stem.
constexpr char kVbaProjectType[] =
    "http://schemas.microsoft.com/office/2006/relationships/vbaProject";

struct SheetKind {
    const char* folder;
    const char* relationshipType;
    const char* heading;      // in the extended properties
    const char* defaultStem;  // "Sheet" for Sheet1, Sheet2, ...
};
// Row order is sheet order in the rebuilt workbook, and earlier kinds get first claim on a name.
constexpr SheetKind kKinds[] = {
    {"xl/worksheets/", "worksheet", "Worksheets", "Sheet"},
    {"xl/chartsheets/", "chartsheet", "Charts", "Chart"},
    {"xl/dialogsheets/", "dialogsheet", "Dialogs", "Dialog"},
};

// `kind` points into kKinds, which outlives every list of sheets.
struct Sheet {
    std::string part;
    std::string name;
    const SheetKind* kind;
};

struct Companion {
    const char* part;
    const char* relationshipType;  // nullptr: the VBA project's own type
};
constexpr Companion kCompanions[] = {
    {"xl/styles.xml", "styles"},
    {"xl/sharedStrings.xml", "sharedStrings"},
    {"xl/theme/theme1.xml", "theme"},
    {"xl/vbaProject.bin", nullptr},
};

// The names the extended properties give `count` sheets of one kind, when
// they give exactly that many usable ones.
std::vector<std::string> GivenNames(const COfficeFile& file, const PartIndex& parts,
                                    const SheetKind& kind, size_t count) {
    const auto app = parts.Find("docProps/app.xml");
    if (!app) {
        return {};
    }
    auto names = AppSheetNames(platform::Utf16ToUtf8(file.workDir) + *app, kind.heading);
    std::set<std::string> seen;
    for (const std::string& name : names) {
        // Names are matched to parts by position, so one bad or repeated name discards the whole
        // list; skipping it would shift later names onto the wrong sheets.
        if (!IsValidSheetName(name) || !seen.insert(LowerAscii(name)).second) {
            return {};
        }
    }
    // With 2 names for 3 sheets nothing tells which sheet lacks one, so none is used.
    return names.size() == count ? names : std::vector<std::string>{};
}

// Every sheet with a name no other sheet has (compared without letter case);
// a given name that repeats one of another kind gives way to a numbered one.
std::vector<Sheet> ListSheets(COfficeFile& file) {
    const PartIndex parts(file);
    std::vector<Sheet> sheets;
    // Shared by all kinds and kept in lower case, because names must be unique across the
    // workbook.
    std::set<std::string> taken;
    for (const SheetKind& kind : kKinds) {
        const auto found = NumberedParts(file, kind.folder, "sheet");
        TypeUnnumberedLikeTheirSiblings(file, found, kind.folder, "sheet");
        const auto given = GivenNames(file, parts, kind, found.size());
        for (size_t i = 0; i < found.size(); ++i) {
            std::string name = given.empty() ? "" : given[i];
            // Numbering starts at the sheet's position in its kind and climbs until a name is
            // free. If charts are given "Data" and "Chart1" and a worksheet already has "Data",
            // the first becomes "Chart1" and the second, now a repeat, "Chart2".
            for (size_t n = i + 1; name.empty() || taken.contains(LowerAscii(name)); ++n) {
                name = kind.defaultStem + std::to_string(n);
            }
            taken.insert(LowerAscii(name));
            sheets.push_back({found[i].name, name, &kind});
        }
    }
    return sheets;
}

}  // namespace

RebuildOutcome RebuildWorkbook(COfficeFile& file, std::string* err) {
    const std::vector<Sheet> sheets = ListSheets(file);
    // Returns before anything is written, leaving *err as it was.
    if (sheets.empty()) {
        return RebuildOutcome::kNothingToList;
    }
    const std::string workDir = platform::Utf16ToUtf8(file.workDir);
    // The first sheet alone decides the dialect for the whole workbook.
    const Namespaces& ns =
        HeadNames(workDir + sheets.front().part, kStrict.main) ? kStrict : kTransitional;
    const std::string typeStem = std::string(ns.relationships) + "/";
    std::vector<Relationship> rels;
    tinyxml2::XMLDocument doc;
    doc.InsertEndChild(
        doc.NewDeclaration(R"(xml version="1.0" encoding="UTF-8" standalone="yes")"));
    tinyxml2::XMLElement* workbook = doc.NewElement("workbook");
    doc.InsertEndChild(workbook);
    workbook->SetAttribute("xmlns", ns.main);
    workbook->SetAttribute("xmlns:r", ns.relationships);
    workbook->InsertNewChildElement("bookViews")->InsertNewChildElement("workbookView");
    tinyxml2::XMLElement* list = workbook->InsertNewChildElement("sheets");
    for (const Sheet& sheet : sheets) {
        const std::string id = "rId" + std::to_string(rels.size() + 1);
        rels.push_back(
            {id, typeStem + sheet.kind->relationshipType, TargetFrom(kFolder, sheet.part)});
        tinyxml2::XMLElement* e = list->InsertNewChildElement("sheet");
        e->SetAttribute("name", sheet.name.c_str());
        // Read after the push, so it equals the number in the id: the third sheet has sheetId 3
        // and rId3.
        e->SetAttribute("sheetId", unsigned(rels.size()));
        e->SetAttribute("r:id", id.c_str());
    }
    const PartIndex parts(file);
    // Ids run on from the sheets without gaps: after 3 sheets, the first companion present gets
    // rId4. Companions have a relationship but no element in the workbook.
    for (const Companion& companion : kCompanions) {
        if (const auto stored = parts.Find(companion.part)) {
            rels.push_back({"rId" + std::to_string(rels.size() + 1),
                            companion.relationshipType != nullptr
                                ? typeStem + companion.relationshipType
                                : std::string(kVbaProjectType),
                            TargetFrom(kFolder, *stored)});
        }
    }
    const bool written =
        WriteRebuiltPair(file, "xl/workbook.xml", PrintXml(doc), "xl/_rels/workbook.xml.rels",
                         RelationshipsText(rels), err);
    return written ? RebuildOutcome::kRebuilt : RebuildOutcome::kFailed;
}

}  // namespace mendora
