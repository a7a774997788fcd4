// MimeType.h -- the MIME type of an archive item, from its extension
//
// Internal to the engine.
#pragma once

#include <string_view>

namespace engine {

// The type for the item's extension, letter case ignored ("Index.HTML" -> "text/html");
// "application/octet-stream" for an unknown extension or none.
std::string_view MimeTypeForPath(std::string_view path);

}  // namespace engine
