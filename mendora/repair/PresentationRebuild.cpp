// PresentationRebuild.cpp -- a presentation part listing the slides that survived
#include "PresentationRebuild.h"

#include <tinyxml2.h>

#include <charconv>
#include <set>

#include "PartIndex.h"
#include "SlideSize.h"
#include "StrictXml.h"
#include "XmlFile.h"
#include "platform/Files.h"
#include "platform/Utf16.h"

namespace mendora {
namespace {

using tinyxml2::XMLElement;

// Builds a fresh presentation part and its relationships part from the numbered parts still in the
// package. Builder holds both halves at once: List adds elements and gets their r:id values from
// Relate, which records the matching relationship, so the two outputs agree. The order of the
// calls on Builder is the order of the elements in the output, and the presentation schema fixes
// that order. Nothing is written until the document is complete, and a package with no slides
// returns before that.
constexpr char kFolder[] = "ppt/";
constexpr uint64_t kFirstMasterId = 2147483648u;
// The schema keeps slide ids at 256 and above but below 2147483648, where master and layout ids
// begin, so the two ranges cannot meet.
constexpr uint64_t kFirstSlideId = 256;
// Portrait page: at 914400 EMU to the inch, 6858000 is 7.5 inches and 9144000 is 10 inches.
constexpr int64_t kNotesCx = 6858000;
constexpr int64_t kNotesCy = 9144000;

struct Namespaces {
    const char* main;
    const char* drawing;
    const char* relationships;  // also the stem of the relationship types
};
constexpr Namespaces kTransitional{
    "http://schemas.openxmlformats.org/presentationml/2006/main",
    "http://schemas.openxmlformats.org/drawingml/2006/main",
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships"};
constexpr Namespaces kStrict{"http://purl.oclc.org/ooxml/presentationml/main",
                             "http://purl.oclc.org/ooxml/drawingml/main",
                             "http://purl.oclc.org/ooxml/officeDocument/relationships"};

// A part that the presentation reaches through a relationship alone, with no element naming it.
// The type is only the last segment; Relate puts the namespace stem in front.
struct Companion {
    const char* part;
    const char* relationshipType;
};
constexpr Companion kCompanions[] = {
    {"ppt/presProps.xml", "presProps"},
    {"ppt/viewProps.xml", "viewProps"},
    {"ppt/theme/theme1.xml", "theme"},
    {"ppt/tableStyles.xml", "tableStyles"},
};

// The layout ids a slide master holds: master and layout ids share one range.
void AddLayoutIds(const std::string& masterPath, std::set<uint64_t>* ids) {
    // A master that fails this check, or the read and parse below, adds no ids; the rebuild goes
    // on without it.
    if (!IsStrictXmlFile(masterPath, nullptr, XmlNamespaces::kIgnored)) {
        return;
    }
    const auto text = platform::ReadWholeFile(masterPath);
    tinyxml2::XMLDocument doc;
    if (!text || doc.Parse(text->data(), text->size()) != tinyxml2::XML_SUCCESS) {
        return;
    }
    for (const XMLElement* list = doc.RootElement()->FirstChildElement(); list != nullptr;
         list = list->NextSiblingElement()) {
        // Matching the end of the name accepts whatever prefix the master binds,
        // "p:sldLayoutIdLst" as well as "sldLayoutIdLst".
        if (!std::string_view(list->Name()).ends_with("sldLayoutIdLst")) {
            continue;
        }
        for (const XMLElement* e = list->FirstChildElement(); e != nullptr;
             e = e->NextSiblingElement()) {
            // The lookup yields 0 for a missing or unreadable attribute, so 0 means "no id" here.
            if (const uint64_t id = e->Unsigned64Attribute("id"); id != 0) {
                ids->insert(id);
            }
        }
    }
}

// Keeps a reference to the Namespaces it is given, which must outlive it; the two constants above
// do.
class Builder {
public:
    Builder(const Namespaces& ns) : ns_(ns) {
        doc_.InsertEndChild(
            doc_.NewDeclaration(R"(xml version="1.0" encoding="UTF-8" standalone="yes")"));
        root_ = doc_.NewElement("p:presentation");
        doc_.InsertEndChild(root_);
        root_->SetAttribute("xmlns:a", ns.drawing);
        root_->SetAttribute("xmlns:r", ns.relationships);
        root_->SetAttribute("xmlns:p", ns.main);
    }

    // A list element with one item per part, each with its relationship.
    void List(const char* list, const char* item, const std::vector<NumberedPart>& parts,
              const char* type, const std::vector<uint64_t>& ids = {}) {
        // No parts, no element: a package without handout masters gets no empty
        // p:handoutMasterIdLst.
        if (parts.empty()) {
            return;
        }
        XMLElement* e = root_->InsertNewChildElement(list);
        for (size_t i = 0; i < parts.size(); ++i) {
            XMLElement* child = e->InsertNewChildElement(item);
            // Without ids the items carry r:id alone, as notes and handout masters do. Otherwise
            // ids needs an entry for each part, since it is indexed without a check.
            if (!ids.empty()) {
                child->SetAttribute("id", ids[i]);
            }
            child->SetAttribute("r:id", Relate(type, parts[i].name).c_str());
        }
    }

    void Size(const char* element, int64_t cx, int64_t cy) {
        XMLElement* e = root_->InsertNewChildElement(element);
        e->SetAttribute("cx", cx);
        e->SetAttribute("cy", cy);
    }

    // Numbers ids by position. The vector only grows, so no id repeats: after one slide master and
    // one notes master, the first slide gets rId3. The type joins stem and name, as in
    // ".../relationships/slide".
    std::string Relate(const char* type, const std::string& part) {
        const std::string id = "rId" + std::to_string(rels_.size() + 1);
        rels_.push_back(
            {id, std::string(ns_.relationships) + "/" + type, TargetFrom(kFolder, part)});
        return id;
    }

    std::string Text() const { return PrintXml(doc_); }
    const std::vector<Relationship>& Relationships() const { return rels_; }

private:
    const Namespaces& ns_;
    tinyxml2::XMLDocument doc_;
    XMLElement* root_ = nullptr;
    std::vector<Relationship> rels_;
};

// Reads every master before choosing the first id, because a later master's layouts may hold it.
// With layouts at 2147483649 to 2147483659, two masters get 2147483648 and 2147483660. The step
// after each push keeps the new ids apart without adding them to the set.
std::vector<uint64_t> MasterIds(const std::string& workDir,
                                const std::vector<NumberedPart>& masters) {
    std::set<uint64_t> taken;
    for (const NumberedPart& master : masters) {
        AddLayoutIds(workDir + master.name, &taken);
    }
    std::vector<uint64_t> ids;
    uint64_t next = kFirstMasterId;
    for (size_t i = 0; i < masters.size(); ++i, ++next) {
        while (taken.contains(next)) {
            ++next;
        }
        ids.push_back(next);
    }
    return ids;
}

// An empty list stays empty, so callers still have to test for it.
std::vector<NumberedPart> First(std::vector<NumberedPart> parts) {
    parts.resize(std::min<size_t>(parts.size(), 1));
    return parts;
}

}  // namespace

RebuildOutcome RebuildPresentation(COfficeFile& file, std::string* err) {
    const auto slides = NumberedParts(file, "ppt/slides/", "slide");
    if (slides.empty()) {
        return RebuildOutcome::kNothingToList;
    }
    TypeUnnumberedLikeTheirSiblings(file, slides, "ppt/slides/", "slide");
    const std::string workDir = platform::Utf16ToUtf8(file.workDir);
    const auto masters = NumberedParts(file, "ppt/slideMasters/", "slideMaster");
    TypeUnnumberedLikeTheirSiblings(file, masters, "ppt/slideMasters/", "slideMaster");
    const auto notesMaster = First(NumberedParts(file, "ppt/notesMasters/", "notesMaster"));
    const auto handoutMaster = First(NumberedParts(file, "ppt/handoutMasters/", "handoutMaster"));
    // Both operands are named constants, so the result refers to one of them and not to a
    // temporary; Builder's reference depends on that.
    Builder b(HeadNames(workDir + slides.front().name, kStrict.main) ? kStrict : kTransitional);
    b.List("p:sldMasterIdLst", "p:sldMasterId", masters, "slideMaster",
           MasterIds(workDir, masters));
    b.List("p:notesMasterIdLst", "p:notesMasterId", notesMaster, "notesMaster");
    b.List("p:handoutMasterIdLst", "p:handoutMasterId", handoutMaster, "handoutMaster");
    std::vector<uint64_t> slideIds;
    for (size_t i = 0; i < slides.size(); ++i) {
        // Ids follow the position in the list, not the number in the file name: slide1, slide3 and
        // slide7 get 256, 257 and 258.
        slideIds.push_back(kFirstSlideId + i);
    }
    b.List("p:sldIdLst", "p:sldId", slides, "slide", slideIds);
    const SlideSize size =
        InferSlideSize(masters.empty() ? "" : workDir + masters.front().name,
                       notesMaster.empty() ? "" : workDir + notesMaster.front().name);
    b.Size("p:sldSz", size.cx, size.cy);
    b.Size("p:notesSz", kNotesCx, kNotesCy);
    const PartIndex parts(file);
    // The returned id is dropped because no element refers to these parts. The relationship takes
    // the name as stored, which may differ in case from the table.
    for (const Companion& companion : kCompanions) {
        if (const auto stored = parts.Find(companion.part)) {
            b.Relate(companion.relationshipType, *stored);
        }
    }
    const bool written =
        WriteRebuiltPair(file, "ppt/presentation.xml", b.Text(), "ppt/_rels/presentation.xml.rels",
                         RelationshipsText(b.Relationships()), err);
    return written ? RebuildOutcome::kRebuilt : RebuildOutcome::kFailed;
}

}  // namespace mendora
