// TextEscape.h -- file names made safe for JSON and for a terminal, without losing a byte
#pragma once

#include <string>
#include <string_view>

namespace platform {

// A JSON string literal (with its quotes) for bytes in no promised character
// set. Valid UTF-8 is copied as it is; each byte that is not part of valid
// UTF-8 becomes the lone surrogate \uDC80 + (byte - 0x80), the escape the
// program uses for entry names too, so a reader gets every byte back (Python:
// text.encode("utf-8", "surrogateescape")). Control characters and the
// bidirectional controls (U+202A-U+202E, U+2066-U+2069) are escaped.
std::string JsonString(std::string_view bytes);

// Text for a terminal or a plain-text summary: control characters (C0, DEL, C1)
// and bytes that are not valid UTF-8 are shown as \xNN (C1 characters as
// \u00NN, bidirectional controls as \u202e and the like), so a name cannot
// move the cursor, change colours or show its text in another order. With
// keepLineBreaks, newlines and tabs stay (for multi-line diagnostics).
std::string TerminalText(std::string_view bytes, bool keepLineBreaks = false);

}  // namespace platform
