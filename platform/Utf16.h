// Utf16.h -- UTF-16 <-> UTF-8 conversion that keeps every byte string intact
//
// Paths and part names are UTF-16 inside the program and UTF-8 at the operating
// system. ZIP entry names are bytes in no promised character set, so decoding
// must never lose one: a byte that is not part of valid UTF-8 becomes the lone
// surrogate U+DC80 + (byte - 0x80) and encodes back to the same byte
// ("surrogateescape"). Any byte string therefore survives
// Utf8ToUtf16 followed by Utf16ToUtf8 unchanged.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Never fails; invalid sequences are escaped byte by byte as described above.
std::u16string Utf8ToUtf16(std::string_view utf8);

// Never fails. Escaped bytes come back as themselves; any other unpaired
// surrogate (which no decoded name contains) is written as U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);

// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates).
bool IsValidUtf8(std::string_view bytes);

}  // namespace platform
