// MimeType.cpp -- the MIME type of an archive item, from its extension
#include "MimeType.h"

#include <glib.h>

#include <array>
#include <utility>

namespace engine {

namespace {

// Maps a path to a MIME type by taking what follows the last dot of its last segment and looking
// it up in a fixed table. The views returned point at string literals, so they stay valid for the
// whole run.
constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kTypes = {{
    {"html", "text/html"},
    {"htm", "text/html"},
    {"css", "text/css"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"json", "application/json"},
    {"svg", "image/svg+xml"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"ico", "image/x-icon"},
    {"webp", "image/webp"},
    {"woff", "font/woff"},
    {"woff2", "font/woff2"},
    {"txt", "text/plain"},
}};

}  // namespace

std::string_view MimeTypeForPath(std::string_view path) {
    // The directory part is cut off before the dot is sought, so "dir.d/resdef" is reduced to
    // "resdef" and has no extension, instead of "d/resdef".
    std::size_t slash = path.find_last_of('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    std::size_t dot = name.find_last_of('.');
    if (dot != std::string_view::npos) {
        std::string_view extension = name.substr(dot + 1);
        for (const auto& [known, type] : kTypes) {
            // Sizes must agree first, because the comparison covers just known.size() characters:
            // without this, "woff2" would match the earlier "woff" entry. It also keeps the read
            // inside the extension, which need not end in NUL.
            if (known.size() == extension.size() &&
                g_ascii_strncasecmp(known.data(), extension.data(), known.size()) == 0) {
                return type;
            }
        }
    }
    return "application/octet-stream";
}

}  // namespace engine
