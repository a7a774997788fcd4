// VersionTable.cpp -- the compiled-in version strings and the template lookup
#include "VersionTable.h"

#include <array>
#include <vector>

#include "Text.h"

namespace platform {
namespace {

// Answers version queries from tables built into the program. A query template is filled with a
// translation's two numbers in hex, then the resulting path is split and matched against the
// tables without regard to ASCII case. QueryVersionText runs both steps for each translation in
// turn until one gives a text. The tables are constant, so nothing is loaded or set up first.
struct VersionString {
    std::u16string_view key;
    std::u16string_view value;
};

// The pair is spelled "080404b0" in a query path; the strings below are shared by every
// translation listed here.
constexpr std::array kTranslations{VersionTranslation{0x0804, 0x04B0}};

constexpr std::array kStrings{
    VersionString{u"CompanyName", u"Corvalen"},
    VersionString{u"FileDescription", u"Corvalen Powerpoint Repair Refixa"},
    VersionString{u"FileVersion", u"3.0.2.2"},
    VersionString{u"InternalName", u"Corvalen Powerpoint Repair Refixa"},
    VersionString{u"LegalCopyright", u"Copyright (C) 2019-2020 Corvalen. All rights reserved."},
    VersionString{u"OriginalFilename", u"Mendora.exe"},
    VersionString{u"ProductName", u"Corvalen Powerpoint Repair Refixa"},
    VersionString{u"ProductVersion", u"20.4.24.1"},
};

constexpr size_t kQueryCapacity = 259;  // characters, without the terminator
constexpr std::u16string_view kField = u"%04x";

void AppendHex4(std::u16string* out, uint16_t value) {
    constexpr char16_t kDigits[] = u"0123456789abcdef";
    // Goes from the top four bits down, so leading zeros are kept: 0x04B0 gives "04b0".
    for (int shift = 12; shift >= 0; shift -= 4) {
        out->push_back(kDigits[(value >> shift) & 0xF]);
    }
}

// Empty parts are kept, so a doubled or trailing backslash raises the count and the lookup refuses
// the path. The parts are views into `path` and must not outlive it.
std::vector<std::u16string_view> SplitAtBackslash(std::u16string_view path) {
    std::vector<std::u16string_view> parts;
    for (size_t start = 0;;) {
        const size_t end = path.find(u'\\', start);
        // For the last part `end` is npos; the huge count that results is cut to the rest of the
        // text by substr.
        parts.push_back(path.substr(start, end - start));
        if (end == std::u16string_view::npos) {
            return parts;
        }
        start = end + 1;
    }
}

}  // namespace

// The span points at static storage and stays valid for the whole run.
std::span<const VersionTranslation> VersionTranslations() {
    return kTranslations;
}

std::optional<std::u16string> FormatVersionQuery(std::u16string_view queryTemplate,
                                                 VersionTranslation translation) {
    const uint16_t fields[2] = {translation.language, translation.codePage};
    size_t fieldsUsed = 0;
    std::u16string query;
    for (size_t i = 0; i < queryTemplate.size();) {
        // The first field takes the language, the second the code page. A third "%04x" is copied
        // as plain text, as is any other "%" sequence.
        if (fieldsUsed < 2 && queryTemplate.substr(i, kField.size()) == kField) {
            AppendHex4(&query, fields[fieldsUsed++]);
            i += kField.size();
        } else {
            query.push_back(queryTemplate[i++]);
        }
        // Tested after each append, so 259 characters still pass and the 260th ends the attempt;
        // the query is refused, never cut short.
        if (query.size() > kQueryCapacity) {
            return std::nullopt;
        }
    }
    return query;
}

std::optional<std::u16string> LookUpVersionText(std::u16string_view query) {
    if (query.starts_with(u'\\')) {
        query.remove_prefix(1);
    }
    const auto parts = SplitAtBackslash(query);
    if (parts.size() != 3 || !EqualsIgnoringAsciiCase(parts[0], u"StringFileInfo")) {
        return std::nullopt;
    }
    for (const VersionTranslation& translation : kTranslations) {
        std::u16string block;
        AppendHex4(&block, translation.language);
        AppendHex4(&block, translation.codePage);
        // Block names are built in lower-case hex, so folding lets a query written with "04B0"
        // match too.
        if (!EqualsIgnoringAsciiCase(parts[1], block)) {
            continue;
        }
        for (const VersionString& entry : kStrings) {
            if (EqualsIgnoringAsciiCase(parts[2], entry.key)) {
                return std::u16string(entry.value);
            }
        }
    }
    return std::nullopt;
}

std::u16string QueryVersionText(std::u16string_view queryTemplate) {
    for (const VersionTranslation& translation : kTranslations) {
        const auto query = FormatVersionQuery(queryTemplate, translation);
        if (!query) {
            // An overlong query or a failed lookup only moves on to the next translation; when
            // none is left the result is empty text, which callers cannot tell from an empty
            // value.
            continue;
        }
        if (auto text = LookUpVersionText(*query)) {
            return *text;
        }
    }
    return u"";
}

}  // namespace platform
