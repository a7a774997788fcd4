// ExtensionTable.h -- content types by file extension
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace mendora {

// The extension table every repairer holds: extension (without its dot) to
// code. The codes select the rule of ContentTypeForExtension.
using ExtensionCodes = std::map<std::u16string, int32_t>;

// Fills `codes` with the table's rows.
void InitExtensionTable(ExtensionCodes& codes);

// The content type a Default element gets for `extension`. Extensions are
// compared without letter case (a reader does). An extension the table does not
// know is looked up among the common media types, and otherwise follows the
// image rule: "image/" followed by the extension. Never empty.
std::string ContentTypeForExtension(const ExtensionCodes& codes, std::u16string_view extension);

// The type of an image by its first bytes (PNG, JPEG, GIF, BMP, TIFF, EMF, WMF),
// for media parts whose name does not say; empty when the bytes are none of these.
std::string_view SniffImageType(std::string_view head);

}  // namespace mendora
