// PackedNameFlags.h -- mark exactly the packed names that are UTF-8 as such
#pragma once

#include <string>
#include <string_view>

namespace plexarc {

// APPNOTE 4.4.4 bit 11 says that an entry's name is UTF-8, and common readers
// refuse the whole package when a name so marked is not. libzip 1.7 gets it
// wrong both ways: it marks every name that merely looks like UTF-8 (its test
// lets overlong forms, surrogates and values past U+10FFFF through), and it
// takes a name with a control character for CP437, leaving a UTF-8 name such
// as "café\x01.xml" unmarked. NeedsNameFlagPass says whether a name is one of
// those; MarkUtf8Names then sets the bit, in the central directory and in the
// local header, on exactly the entries of the archive at `path` whose names are
// well-formed UTF-8 with a byte past ASCII, and clears it on every other.
// Names stay byte for byte. False when the archive cannot be read or patched.
bool NeedsNameFlagPass(std::string_view name);

// Whether libzip 1.7 takes `name` when told it is UTF-8: well-formed UTF-8
// without a C0 control other than tab, CR and LF. It refuses any other name so
// told (the entry would be lost), so those go in with their encoding guessed,
// which keeps their bytes.
bool IsUtf8ForLibzip(std::string_view name);
bool MarkUtf8Names(const std::string& path);

}  // namespace plexarc
