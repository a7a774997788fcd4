// RemoveReferences.cpp -- cut references to relationships that are gone out of a part's text
#include "RemoveReferences.h"

#include <expat.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "ReferenceRules.h"
#include "ReplacePart.h"
#include "XmlEncoding.h"
#include "platform/Files.h"

namespace mendora {
namespace {

constexpr char kSeparator =
    '\x01';  // between namespace, local name and prefix, as expat reports them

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

// A name as expat reports it with triplets: "uri\1local\1prefix", "uri\1local"
// or "local".
struct Name {
    std::string_view uri, local, prefix;
};

Name Split(std::string_view name) {
    Name parts;
    const size_t first = name.find(kSeparator);
    if (first == std::string_view::npos) {
        parts.local = name;
        return parts;
    }
    parts.uri = name.substr(0, first);
    const size_t second = name.find(kSeparator, first + 1);
    parts.local =
        name.substr(first + 1, second == std::string_view::npos ? second : second - first - 1);
    if (second != std::string_view::npos) {
        parts.prefix = name.substr(second + 1);
    }
    return parts;
}

struct Pass {
    XML_Parser parser;
    const std::string& text;
    const std::set<std::string>& removedIds;
    std::vector<Open> open;
    std::vector<Edit> edits;
    std::set<std::string> removedSlideIds;  // the slide ids of the p:sldId removed
    std::vector<long> removedSheets;        // indexes among the workbook's sheet elements
    long sheets = 0;
    std::vector<SheetIndex> viewIndexes;
};

const char* PlainAttribute(const XML_Char** atts, std::string_view wanted) {
    for (; atts[0] != nullptr; atts += 2) {
        if (wanted == atts[0]) {
            return atts[1];
        }
    }
    return nullptr;
}

bool IsSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Where attribute `name` (name="V", with any spaces around the "=") stands
// inside the start tag at `start`: `value` its value's bytes, `whole` the
// attribute with the space before it.
struct AttributeSpan {
    Edit value, whole;
};

std::optional<AttributeSpan> FindAttribute(const std::string& text, size_t start, size_t length,
                                           std::string_view name) {
    const std::string_view tag = std::string_view(text).substr(start, length);
    for (size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
        if (at == 0 || !IsSpace(tag[at - 1])) {
            continue;
        }
        size_t i = at + name.size();
        while (i < tag.size() && IsSpace(tag[i])) {
            ++i;
        }
        if (i >= tag.size() || tag[i] != '=') {
            continue;
        }
        ++i;
        while (i < tag.size() && IsSpace(tag[i])) {
            ++i;
        }
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) {
            continue;
        }
        const size_t close = tag.find(tag[i], i + 1);
        if (close == std::string_view::npos) {
            continue;
        }
        size_t from = at;
        while (from > 0 && IsSpace(tag[from - 1])) {
            --from;
        }
        return AttributeSpan{{start + i + 1, close - i - 1, {}},
                             {start + from, close + 1 - from, {}}};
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

long RemovedBefore(const Pass& t, long index) {
    return std::count_if(t.removedSheets.begin(), t.removedSheets.end(),
                         [&](long removed) { return removed < index; });
}

bool ScopedToRemovedSheet(Pass& t, const XML_Char** atts, size_t start, size_t length) {
    const long index = SheetIndexValue(PlainAttribute(atts, "localSheetId"));
    if (index < 0 || t.removedSheets.empty()) {
        return false;
    }
    if (std::find(t.removedSheets.begin(), t.removedSheets.end(), index) != t.removedSheets.end()) {
        return true;
    }
    const long before = RemovedBefore(t, index);
    if (before > 0) {
        if (auto span = FindAttribute(t.text, start, length, "localSheetId")) {
            span->value.replacement = std::to_string(index - before);
            t.edits.push_back(std::move(span->value));
        }
    }
    return false;
}

void NoteViewIndexes(Pass& t, const XML_Char** atts, size_t start, size_t length) {
    for (const char* name : {"activeTab", "firstSheet"}) {
        const long index = SheetIndexValue(PlainAttribute(atts, name));
        const auto span = index < 0 ? std::nullopt : FindAttribute(t.text, start, length, name);
        if (span) {
            t.viewIndexes.push_back({span->value, index});
        }
    }
}

// A view's sheet index counts the sheets that remain: lowered by the removed
// sheets before it, and kept below their number (a removed active sheet hands
// over to the next one that remains, or to the last).
void RenumberViewIndexes(Pass& t) {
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

// The nearest open element, this one aside, that may be removed whole.
Open* RemovableAncestor(Pass& t, const std::vector<Vocabulary>& vocabularies,
                        const std::vector<std::string>& locals) {
    for (size_t k = t.open.size(); k-- > 0;) {
        if (IsRemovableContainer(vocabularies[k], locals[k])) {
            return &t.open[k];
        }
    }
    return nullptr;
}

// The element stack's names, kept beside `open` for the ancestor rule.
struct Names {
    std::vector<Vocabulary> vocabularies;
    std::vector<std::string> locals;
};

struct Handler {
    Pass pass;
    Names names;
};

// Deals with each reference attribute of the element starting at `start`
// that names a removed relationship. True when the element itself goes.
bool ApplyRules(Handler& h, Vocabulary vocabulary, std::string_view local, const XML_Char** atts,
                size_t start, size_t length) {
    Pass& t = h.pass;
    bool removed = false;
    for (const XML_Char** a = atts; a[0] != nullptr; a += 2) {
        const Name attribute = Split(a[0]);
        if (VocabularyOf(attribute.uri) != Vocabulary::kRelationships ||
            t.removedIds.count(a[1]) == 0) {
            continue;
        }
        const ReferenceAction action = ActionFor(vocabulary, local, attribute.local);
        if (action == ReferenceAction::kRemoveElement) {
            removed = true;
            continue;
        }
        if (action == ReferenceAction::kRemoveAncestor) {
            if (Open* ancestor = RemovableAncestor(t, h.names.vocabularies, h.names.locals)) {
                ancestor->removed = true;
                continue;
            }
        }
        const std::string qualified =
            attribute.prefix.empty()
                ? std::string(attribute.local)
                : std::string(attribute.prefix) + ":" + std::string(attribute.local);
        if (auto span = FindAttribute(t.text, start, length, qualified)) {
            t.edits.push_back(std::move(span->whole));
        }
    }
    return removed;
}

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** atts) {
    Handler& h = *static_cast<Handler*>(data);
    Pass& t = h.pass;
    const size_t start = size_t(XML_GetCurrentByteIndex(t.parser));
    const size_t length = size_t(XML_GetCurrentByteCount(t.parser));
    const Name element = Split(name);
    const Vocabulary vocabulary = VocabularyOf(element.uri);
    bool removed = ApplyRules(h, vocabulary, element.local, atts, start, length);
    if (vocabulary == Vocabulary::kPresentation && element.local == "sldId" && removed) {
        if (const char* id = PlainAttribute(atts, "id")) {
            t.removedSlideIds.insert(id);
        }
    } else if (vocabulary == Vocabulary::kPresentation2010 && element.local == "sldId") {
        const char* id = PlainAttribute(atts, "id");
        removed = removed || (id != nullptr && t.removedSlideIds.count(id) != 0);
    } else if (vocabulary == Vocabulary::kSpreadsheet && element.local == "sheet") {
        if (removed) {
            t.removedSheets.push_back(t.sheets);
        }
        ++t.sheets;
    } else if (vocabulary == Vocabulary::kSpreadsheet && element.local == "definedName") {
        removed = removed || ScopedToRemovedSheet(t, atts, start, length);
    } else if (vocabulary == Vocabulary::kSpreadsheet && element.local == "workbookView") {
        NoteViewIndexes(t, atts, start, length);
    }
    t.open.push_back({start, length, removed});
    h.names.vocabularies.push_back(vocabulary);
    h.names.locals.emplace_back(element.local);
}

void XMLCALL OnEnd(void* data, const XML_Char*) {
    Handler& h = *static_cast<Handler*>(data);
    Pass& t = h.pass;
    const Open element = t.open.back();
    t.open.pop_back();
    h.names.vocabularies.pop_back();
    h.names.locals.pop_back();
    if (!element.removed) {
        return;
    }
    const size_t end =
        std::max(element.start + element.tagLength, size_t(XML_GetCurrentByteIndex(t.parser)) +
                                                        size_t(XML_GetCurrentByteCount(t.parser)));
    size_t from = element.start;
    while (from > 0 && IsSpace(t.text[from - 1])) {
        --from;  // the line the element stood on goes with it
    }
    if (from > 0 && t.text[from - 1] != '>') {
        from = element.start;  // text before it: only the element goes
    }
    t.edits.push_back({from, end - from, {}});
}

// The edits applied from the last to the first; an edit inside a stretch
// another one removes goes with it.
std::string Applied(std::string text, std::vector<Edit> edits) {
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) {
        return a.offset != b.offset ? a.offset < b.offset : a.length > b.length;
    });
    std::vector<Edit> kept;
    size_t coveredEnd = 0;
    for (Edit& edit : edits) {
        if (!kept.empty() && edit.offset < coveredEnd) {
            continue;
        }
        coveredEnd = edit.offset + edit.length;
        kept.push_back(std::move(edit));
    }
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
        text.replace(it->offset, it->length, it->replacement);
    }
    return text;
}

// Whether any attribute value of `text` could be one of `ids`: a quoted id.
bool NamesAnyOf(const std::string& text, const std::set<std::string>& ids) {
    for (const std::string& id : ids) {
        for (const char quote : {'"', '\''}) {
            if (text.find(quote + id + quote) != std::string::npos) {
                return true;
            }
        }
    }
    return false;
}

ReferencesRemoved Failed(std::string* err, const std::string& why) {
    if (err != nullptr) {
        *err = why;
    }
    return {ReferencesRemoved::kFailed};
}

}  // namespace

ReferencesRemoved RemoveReferences(const std::string& path, const std::set<std::string>& removedIds,
                                   std::string* err) {
    if (removedIds.empty()) {
        return {};
    }
    const std::optional<std::string> text = platform::ReadWholeFile(path);
    if (!text || text->size() > size_t(INT_MAX) || !NamesAnyOf(*text, removedIds)) {
        return {};
    }
    bool known = false;
    const XmlByteForm form = SniffXmlByteForm(*text, true, &known);
    if (!form.expatReads || form.encoding.starts_with("UTF-16")) {
        // Its edits would be made in another encoding than its bytes.
        return Failed(err, path + ": in " + form.encoding +
                               ", references to lost parts cannot be cut out of it");
    }
    const std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(
        XML_ParserCreateNS(nullptr, kSeparator), &XML_ParserFree);
    if (parser == nullptr) {
        return {};
    }
    XML_SetReturnNSTriplet(parser.get(), XML_TRUE);
    TeachEncodings(parser.get());
    Handler handler{{parser.get(), *text, removedIds, {}, {}, {}, {}, 0, {}}, {}};
    XML_SetUserData(parser.get(), &handler);
    XML_SetElementHandler(parser.get(), &OnStart, &OnEnd);
    if (XML_Parse(parser.get(), text->data(), int(text->size()), XML_TRUE) != XML_STATUS_OK) {
        return {};  // not a part the repair can read as the readers do: left as it is
    }
    Pass& pass = handler.pass;
    RenumberViewIndexes(pass);
    ReferencesRemoved outcome;
    outcome.noSheetLeft = pass.sheets > 0 && long(pass.removedSheets.size()) == pass.sheets;
    if (pass.edits.empty()) {
        return outcome;
    }
    // ReplacePart checks the text and replaces the part by a rename.
    outcome.result = ReplacePart(path, Applied(*text, pass.edits), err)
                         ? ReferencesRemoved::kRemoved
                         : ReferencesRemoved::kFailed;
    return outcome;
}

}  // namespace mendora
