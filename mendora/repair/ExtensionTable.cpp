// ExtensionTable.cpp -- the extension table and the content type of a Default element
#include "ExtensionTable.h"

#include "platform/Utf16.h"

namespace mendora {
namespace {

// Gives the content type for a file extension, and separately recognises image formats from their
// leading bytes. InitExtensionTable numbers the rows of kRows in order, and
// ContentTypeForExtension uses the code it finds in the caller's map as an index back into the
// same table, so the map has to be filled from the table as it stands. An extension missing from
// the map is sought in kMedia and, failing that, is treated as an image named after itself.
// SniffImageType uses neither table.
enum class Rule { kImage, kImageX, kFixed };

// The type text is read under kFixed alone. The image rules build theirs from the extension:
// kImage makes "png" into "image/png", kImageX makes "emf" into "image/x-emf".
struct ExtensionRow {
    std::u16string_view extension;
    Rule rule;
    std::string_view contentType;  // for kFixed
};

// Row i has code i.
// clang-format off
constexpr ExtensionRow kRows[] = {
    {u"jpeg", Rule::kImage, {}},
    {u"jpg", Rule::kImage, {}},
    {u"png", Rule::kImage, {}},
    {u"gif", Rule::kImage, {}},
    {u"bmp", Rule::kImage, {}},
    {u"xlsx", Rule::kFixed, "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    // Binary parts are typed one by one (see the part tables); a Default for
    // "bin" is only a fallback.
    {u"bin", Rule::kFixed, "application/vnd.openxmlformats-officedocument.oleObject"},
    {u"emf", Rule::kImageX, {}},
    {u"pptx", Rule::kFixed,
     "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
    {u"xlsm", Rule::kFixed, "application/vnd.ms-excel.sheet.macroEnabled.12"},
    {u"xldm", Rule::kFixed, "application/vnd.ms-powerpoint.slide.macroEnabled.12"},
    {u"xls", Rule::kFixed, "application/vnd.ms-excel"},
    {u"wmf", Rule::kImageX, {}},
    {u"xlsb", Rule::kFixed, "application/vnd.ms-excel.sheet.binary.macroEnabled.12"},
    {u"ppt", Rule::kFixed, "application/vnd.ms-powerpoint"},
    {u"docx", Rule::kFixed,
     "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {u"pptm", Rule::kFixed, "application/vnd.ms-powerpoint.presentation.macroEnabled.12"},
    {u"doc", Rule::kFixed, "application/msword"},
    {u"docm", Rule::kFixed, "application/vnd.ms-word.document.macroEnabled.12"},
    {u"sldx", Rule::kFixed, "application/vnd.openxmlformats-officedocument.presentationml.slide"},
    {u"xsg", Rule::kImage, {}},
    // Office names pictures pasted from the clipboard ".tmp"; they are PNG.
    {u"tmp", Rule::kFixed, "image/png"},
    {u"svg+xml", Rule::kFixed, "image/svg+xml"},
    {u"vml", Rule::kFixed, "application/vnd.openxmlformats-officedocument.vmlDrawing"},
};
// clang-format on

// Media and package files that are not images, and images whose type is not
// "image/" + extension: without these, a video would be declared an image.
struct MediaRow {
    // Has to be written in lower case, since it is compared exactly with the lowered extension:
    // "MP4" arrives as "mp4" and matches.
    std::string_view extension;
    std::string_view contentType;
};
// clang-format off
constexpr MediaRow kMedia[] = {
    {"mp4", "video/mp4"},
    {"m4v", "video/mp4"},
    {"mov", "video/quicktime"},
    {"wmv", "video/x-ms-wmv"},
    {"avi", "video/x-msvideo"},
    {"mpg", "video/mpeg"},
    {"mpeg", "video/mpeg"},
    {"webm", "video/webm"},
    {"ogv", "video/ogg"},
    {"mp3", "audio/mpeg"},
    {"m4a", "audio/mp4"},
    {"wav", "audio/wav"},
    {"wma", "audio/x-ms-wma"},
    {"mid", "audio/midi"},
    {"midi", "audio/midi"},
    {"aif", "audio/aiff"},
    {"aiff", "audio/aiff"},
    {"ogg", "audio/ogg"},
    {"oga", "audio/ogg"},
    {"wdp", "image/vnd.ms-photo"},
    {"hdp", "image/vnd.ms-photo"},
    {"jxr", "image/vnd.ms-photo"},
    {"svg", "image/svg+xml"},
    {"tif", "image/tiff"},
    {"tiff", "image/tiff"},
    {"ico", "image/x-icon"},
    {"pdf", "application/pdf"},
    {"fntdata", "application/x-fontdata"},
    {"odttf", "application/vnd.openxmlformats-officedocument.obfuscatedFont"},
    {"sigs", "application/vnd.openxmlformats-package.digital-signature-origin"},
    {"psdsxs", "application/vnd.openxmlformats-package.digital-signature-xmlsignature+xml"},
    {"xml", "application/xml"},
    {"rels", "application/vnd.openxmlformats-package.relationships+xml"},
    {"txt", "text/plain"},
    {"odp", "application/vnd.oasis.opendocument.presentation"},
    {"ods", "application/vnd.oasis.opendocument.spreadsheet"},
    {"odt", "application/vnd.oasis.opendocument.text"},
    {"zip", "application/zip"},
};
// clang-format on

std::string Lower(std::u16string_view text) {
    // Only the letters A to Z change. The bytes of a multi-byte UTF-8 character all lie outside
    // that range and pass through intact, and the locale plays no part.
    std::string out = platform::Utf16ToUtf8(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return out;
}

}  // namespace

void InitExtensionTable(ExtensionCodes& codes) {
    int32_t code = 0;
    for (const ExtensionRow& row : kRows) {
        // The counter advances even when the map already holds the extension and keeps its old
        // entry, so later rows still get their own index. The first row, "jpeg", gets 0 and "png"
        // gets 2.
        codes.emplace(std::u16string(row.extension), code++);
    }
}

std::string ContentTypeForExtension(const ExtensionCodes& codes, std::u16string_view extension) {
    const std::string lower = Lower(extension);
    const auto found = codes.find(platform::Utf8ToUtf16(lower));
    // The media table is consulted only for extensions without a code; one that is in the map
    // takes its rule from kRows even if kMedia lists it too. "svg" has no row in kRows, so with a
    // freshly filled map it is answered here.
    if (found == codes.end()) {
        for (const MediaRow& row : kMedia) {
            if (row.extension == lower) {
                return std::string(row.contentType);
            }
        }
    }
    const int32_t code = found == codes.end() ? 0 : found->second;
    // A missing extension or a code outside the table falls back to row 0, whose rule is kImage:
    // an unknown "foo" becomes "image/foo". The sign is tested before the cast, because a negative
    // code would otherwise turn into a huge index.
    const ExtensionRow& row = kRows[code >= 0 && size_t(code) < std::size(kRows) ? code : 0];
    switch (row.rule) {
        case Rule::kFixed:
            return std::string(row.contentType);
        case Rule::kImageX:
            return "image/x-" + lower;
        case Rule::kImage:
            break;
    }
    // "jpg" is the one image row whose type differs from its extension, giving "image/jpeg". "svg"
    // gets this far only when the map holds it, since otherwise the media table has already
    // answered.
    return "image/" + (lower == "jpg" ? std::string("jpeg") : lower == "svg" ? "svg+xml" : lower);
}

std::string_view SniffImageType(std::string_view head) {
    // The length is checked first because substr throws when the start lies beyond the end. A head
    // that is too short, or empty, simply does not match.
    const auto starts = [&](std::string_view magic, size_t at = 0) {
        return head.size() >= at + magic.size() && head.substr(at, magic.size()) == magic;
    };
    if (starts("\x89PNG\r\n\x1a\n"))
        return "image/png";
    if (starts("\xFF\xD8\xFF"))
        return "image/jpeg";
    if (starts("GIF87a") || starts("GIF89a"))
        return "image/gif";
    if (starts("BM"))
        return "image/bmp";
    // The length is given explicitly because the marks contain zero bytes: built from the bare
    // literal, the view would stop at the first zero, and the second mark would shrink to "MM".
    // The two marks are the little-endian and big-endian byte orders of TIFF.
    if (starts(std::string_view("II*\0", 4)) || starts(std::string_view("MM\0*", 4)))
        return "image/tiff";
    // The first four bytes are just a record number and too common to decide alone, so the
    // signature at offset 40 must match as well. The head therefore needs at least 44 bytes for an
    // EMF to be recognised.
    if (starts(std::string_view("\x01\0\0\0", 4)) && starts(" EMF", 40))
        return "image/x-emf";
    // Placeable WMF, then a plain WMF header (memory metafile, header of 9 words).
    if (starts("\xD7\xCD\xC6\x9A") || starts(std::string_view("\x01\0\x09\0", 4)) ||
        starts(std::string_view("\x02\0\x09\0", 4))) {
        return "image/x-wmf";
    }
    // An empty view means that no known mark was found. The other results point at string
    // literals, so they remain valid after the bytes in head are gone.
    return {};
}

}  // namespace mendora
