// TrimRelationshipLists.cpp -- cut list items whose relationship is gone out of a main part's text
#include "TrimRelationshipLists.h"

#include <expat.h>

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

#include "ReplacePart.h"
#include "StrictXml.h"
#include "platform/Files.h"

namespace mendora {
namespace {

constexpr char kSeparator = '\x01';  // between namespace and local name, as expat reports them

// The items that stand for a relationship of the main part, one row each.
constexpr std::string_view kListItems[] = {"sldId", "notesMasterId", "handoutMasterId",
                                           "sldMasterId", "sheet"};

struct Edit {
    size_t offset, length;
    std::string replacement;
};

struct Open {
    size_t start, tagLength;
    bool removed;
};

// A workbook view's sheet index (activeTab, firstSheet) and where its digits
// stand. The views come before the sheets, so the edit waits for the end.
struct SheetIndex {
    Edit digits;
    long index;
};

struct Trim {
    XML_Parser parser;
    const std::string& text;
    const std::set<std::string>& removedIds;
    std::vector<Open> open;
    std::vector<Edit> edits;
    std::vector<long> removedSheets;  // indexes among the workbook's sheet elements
    long sheets = 0;
    std::vector<SheetIndex> viewIndexes;
};

std::string_view LocalName(std::string_view name) {
    const size_t cut = name.rfind(kSeparator);
    return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

// The r:id of an item: an attribute "id" in a relationships namespace
// (transitional or strict).
const char* RelationshipId(const XML_Char** atts) {
    for (; atts[0] != nullptr; atts += 2) {
        const std::string_view name(atts[0]);
        if (LocalName(name) == "id" && name.find("relationships") != std::string_view::npos) {
            return atts[1];
        }
    }
    return nullptr;
}

const char* PlainAttribute(const XML_Char** atts, std::string_view wanted) {
    for (; atts[0] != nullptr; atts += 2) {
        if (wanted == atts[0]) {
            return atts[1];
        }
    }
    return nullptr;
}

// Where the value of attribute `name` (name="V", with any spaces around the
// "=") sits inside the start tag at `start`.
std::optional<Edit> AttributeValue(const std::string& text, size_t start, size_t length,
                                   std::string_view name) {
    const std::string_view tag = std::string_view(text).substr(start, length);
    for (size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
        if (at == 0 || !std::isspace((unsigned char)tag[at - 1])) {
            continue;
        }
        size_t i = at + name.size();
        while (i < tag.size() && std::isspace((unsigned char)tag[i]))
            ++i;
        if (i >= tag.size() || tag[i] != '=')
            continue;
        ++i;
        while (i < tag.size() && std::isspace((unsigned char)tag[i]))
            ++i;
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\''))
            continue;
        const size_t close = tag.find(tag[i], i + 1);
        if (close == std::string_view::npos)
            continue;
        return Edit{start + i + 1, close - i - 1, {}};
    }
    return std::nullopt;
}

// A sheet index in decimal digits and nothing else; -1 otherwise.
long SheetIndexValue(const char* value) {
    if (value == nullptr) {
        return -1;
    }
    char* end = nullptr;
    const long index = std::strtol(value, &end, 10);
    return end == value || *end != '\0' || index < 0 ? -1 : index;
}

long RemovedBefore(const Trim& t, long index) {
    return std::count_if(t.removedSheets.begin(), t.removedSheets.end(),
                         [&](long removed) { return removed < index; });
}

bool ScopedToRemovedSheet(Trim& t, const XML_Char** atts, size_t start, size_t length) {
    const long index = SheetIndexValue(PlainAttribute(atts, "localSheetId"));
    if (index < 0 || t.removedSheets.empty()) {
        return false;
    }
    if (std::find(t.removedSheets.begin(), t.removedSheets.end(), index) != t.removedSheets.end()) {
        return true;
    }
    const long before = RemovedBefore(t, index);
    if (before > 0) {
        if (auto edit = AttributeValue(t.text, start, length, "localSheetId")) {
            edit->replacement = std::to_string(index - before);
            t.edits.push_back(std::move(*edit));
        }
    }
    return false;
}

void NoteViewIndexes(Trim& t, const XML_Char** atts, size_t start, size_t length) {
    for (const char* name : {"activeTab", "firstSheet"}) {
        const long index = SheetIndexValue(PlainAttribute(atts, name));
        const auto digits = index < 0 ? std::nullopt : AttributeValue(t.text, start, length, name);
        if (digits) {
            t.viewIndexes.push_back({*digits, index});
        }
    }
}

// A view's sheet index counts the sheets that remain: lowered by the removed
// sheets before it, and kept below their number (a removed active sheet hands
// over to the next one that remains, or to the last).
void RenumberViewIndexes(Trim& t) {
    const long remaining = t.sheets - long(t.removedSheets.size());
    if (t.removedSheets.empty() || remaining <= 0) {
        return;
    }
    for (SheetIndex& view : t.viewIndexes) {
        const long index = std::min(view.index - RemovedBefore(t, view.index), remaining - 1);
        if (index != view.index) {
            view.digits.replacement = std::to_string(index);
            t.edits.push_back(view.digits);
        }
    }
}

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** atts) {
    Trim& t = *static_cast<Trim*>(data);
    const size_t start = size_t(XML_GetCurrentByteIndex(t.parser));
    const size_t length = size_t(XML_GetCurrentByteCount(t.parser));
    const std::string_view local = LocalName(name);
    bool removed = false;
    if (std::find(std::begin(kListItems), std::end(kListItems), local) != std::end(kListItems)) {
        const char* id = RelationshipId(atts);
        removed = id != nullptr && t.removedIds.count(id) != 0;
        if (local == "sheet") {
            if (removed) {
                t.removedSheets.push_back(t.sheets);
            }
            ++t.sheets;
        }
    } else if (local == "definedName") {
        removed = ScopedToRemovedSheet(t, atts, start, length);
    } else if (local == "workbookView") {
        NoteViewIndexes(t, atts, start, length);
    }
    t.open.push_back({start, length, removed});
}

void XMLCALL OnEnd(void* data, const XML_Char*) {
    Trim& t = *static_cast<Trim*>(data);
    const Open element = t.open.back();
    t.open.pop_back();
    if (!element.removed) {
        return;
    }
    const size_t end =
        std::max(element.start + element.tagLength, size_t(XML_GetCurrentByteIndex(t.parser)) +
                                                        size_t(XML_GetCurrentByteCount(t.parser)));
    size_t from = element.start;
    while (from > 0 && std::isspace((unsigned char)t.text[from - 1])) {
        --from;  // the line the item stood on goes with it
    }
    if (from > 0 && t.text[from - 1] != '>') {
        from = element.start;  // text before it: only the item goes
    }
    t.edits.push_back({from, end - from, {}});
}

std::string Applied(std::string text, std::vector<Edit> edits) {
    std::sort(edits.begin(), edits.end(),
              [](const Edit& a, const Edit& b) { return a.offset > b.offset; });
    for (const Edit& edit : edits) {
        text.replace(edit.offset, edit.length, edit.replacement);
    }
    return text;
}

}  // namespace

TrimOutcome TrimRelationshipLists(const std::string& path, const std::set<std::string>& removedIds,
                                  std::string* err) {
    if (removedIds.empty() || !IsStrictXmlFile(path)) {
        return TrimOutcome::kUnchanged;
    }
    const std::optional<std::string> text = platform::ReadWholeFile(path);
    if (!text) {
        return TrimOutcome::kUnchanged;
    }
    const std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(
        XML_ParserCreateNS(nullptr, kSeparator), &XML_ParserFree);
    if (parser == nullptr) {
        return TrimOutcome::kUnchanged;
    }
    Trim trim{parser.get(), *text, removedIds, {}, {}, {}, 0, {}};
    XML_SetUserData(parser.get(), &trim);
    XML_SetElementHandler(parser.get(), &OnStart, &OnEnd);
    if (XML_Parse(parser.get(), text->data(), int(text->size()), XML_TRUE) != XML_STATUS_OK) {
        return TrimOutcome::kUnchanged;
    }
    RenumberViewIndexes(trim);
    if (trim.edits.empty()) {
        return TrimOutcome::kUnchanged;
    }
    // ReplacePart checks the text strictly and replaces the part by a rename.
    return ReplacePart(path, Applied(*text, trim.edits), err) ? TrimOutcome::kTrimmed
                                                              : TrimOutcome::kFailed;
}

}  // namespace mendora
