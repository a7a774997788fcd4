// AppSheetNames.cpp -- read sheet names from the extended properties part
#include "AppSheetNames.h"

#include <tinyxml2.h>

#include <charconv>
#include <optional>

#include "MainPartParts.h"
#include "StrictXml.h"
#include "platform/Files.h"

namespace mendora {
namespace {

using tinyxml2::XMLElement;

constexpr size_t kMaxSheetNameChars = 31;

// A null element and one without leading text both give "", so callers need no null check of their
// own.
std::string TextOf(const XMLElement* e) {
    return e != nullptr && e->GetText() != nullptr ? e->GetText() : "";
}

// The elements of the vector under `parent`: each variant's value for
// HeadingPairs, each lpstr for TitlesOfParts.
std::vector<const XMLElement*> VectorItems(const XMLElement* parent) {
    std::vector<const XMLElement*> items;
    const XMLElement* vector = Child(parent, "vector");
    for (const XMLElement* e = vector != nullptr ? vector->FirstChildElement() : nullptr;
         e != nullptr; e = e->NextSiblingElement()) {
        // A variant without a child element adds a null here instead of being skipped, so headings
        // and counts keep their alternating positions.
        items.push_back(LocalName(e) == "variant" ? e->FirstChildElement() : e);
    }
    return items;
}

// The digits must fill the whole text: "3" gives 3, while "", "-1" and "3 " give nullopt.
std::optional<size_t> Count(const XMLElement* e) {
    const std::string text = TextOf(e);
    size_t count = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return count;
}

// Counts code points by skipping continuation bytes (10xxxxxx): C3 A9 adds 1, not 2.
size_t Utf8Chars(std::string_view text) {
    size_t chars = 0;
    for (const char c : text) {
        chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }
    return chars;
}

}  // namespace

// HeadingPairs alternates heading and count, and TitlesOfParts holds the titles of all headings in
// one run. With pairs A, 2, B, 1 and titles x, y, z, asking for B skips two titles and returns z.
// An unknown heading gives an empty list.
std::vector<std::string> AppSheetNames(const std::string& path, std::string_view heading) {
    // The part may be a cut or hostile one: the bounded check comes first.
    if (!IsStrictXmlFile(path, nullptr, XmlNamespaces::kIgnored)) {
        return {};
    }
    const auto text = platform::ReadWholeFile(path);
    tinyxml2::XMLDocument doc;
    if (!text || doc.Parse(text->data(), text->size()) != tinyxml2::XML_SUCCESS) {
        return {};
    }
    const XMLElement* root = doc.RootElement();
    const auto pairs = VectorItems(Child(root, "HeadingPairs"));
    const auto titles = VectorItems(Child(root, "TitlesOfParts"));
    size_t offset = 0;
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
        const auto count = Count(pairs[i + 1]);
        // offset never passes titles.size(), since each accepted count fits in what remains, so
        // the subtraction cannot wrap. Testing offset + *count instead could overflow on a huge
        // count.
        if (pairs[i] == nullptr || !count || *count > titles.size() - offset) {
            return {};
        }
        if (TextOf(pairs[i]) == heading) {
            std::vector<std::string> names;
            for (size_t k = offset; k < offset + *count; ++k) {
                names.push_back(TextOf(titles[k]));
            }
            return names;
        }
        offset += *count;
    }
    return {};
}

bool IsValidSheetName(std::string_view name) {
    if (name.empty() || Utf8Chars(name) > kMaxSheetNameChars || name.front() == '\'' ||
        name.back() == '\'') {
        return false;
    }
    for (const char c : name) {
        // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed, and
        // be refused as control characters.
        if (static_cast<unsigned char>(c) < 0x20 ||
            std::string_view("[]:*?/\\").find(c) != std::string_view::npos) {
            return false;
        }
    }
    return true;
}

}  // namespace mendora
