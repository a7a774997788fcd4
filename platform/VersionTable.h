// VersionTable.h -- the program's version texts, compiled in, queried like a version resource
//
// One translation (language 0x0804, code page 0x04B0) and one string table for
// it. A query names a text by a path such as
// "\StringFileInfo\080404b0\FileDescription"; callers usually hold a template
// with two "%04x" fields for the language and the code page, which
// QueryVersionText fills in for each translation. Only those two fields are
// ever interpreted: any other '%' sequence in a template, a third "%04x"
// among them, is copied as text, so a template from a page can never make the
// lookup read beyond the two values it is given.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

struct VersionTranslation {
    uint16_t language;
    uint16_t codePage;
};

// The file version of the fixed part, "3.0.2.2"; the command line reports it too.
inline constexpr const char* kFileVersion = "3.0.2.2";

// The built-in template that GetAppVersion uses.
inline constexpr std::u16string_view kFileVersionQuery = u"\\StringFileInfo\\%04x%04x\\FileVersion";

// The translation table, in table order.
std::span<const VersionTranslation> VersionTranslations();

// Fills the first two "%04x" fields with the language and the code page as
// four lower-case hex digits each. Nullopt when the result is longer than 259
// characters (the query buffer holds 260 with its terminator).
std::optional<std::u16string> FormatVersionQuery(std::u16string_view queryTemplate,
                                                 VersionTranslation translation);

// The text a query names: "\StringFileInfo\<language><code page>\<key>", the
// leading separator optional, names compared without regard to ASCII letter
// case as the resource lookup does. Nullopt for any other path (including ones
// that name a block or binary data rather than a text).
std::optional<std::u16string> LookUpVersionText(std::u16string_view query);

// For each translation in turn: format the template, look the query up, and
// return the first text found. The empty string when none is found.
std::u16string QueryVersionText(std::u16string_view queryTemplate);

}  // namespace platform
