// PackedNameFlags.h -- take the UTF-8 mark off packed names that are not UTF-8
#pragma once

#include <string>

namespace plexarc {

// APPNOTE 4.4.4 bit 11 says that an entry's name is UTF-8, and common readers
// refuse the whole package when a name so marked is not. libzip marks every
// name that merely looks like UTF-8: its test lets overlong forms, surrogates
// and values past U+10FFFF through, whatever encoding flag it was given. This
// clears the bit, in the central directory and in the local header, on every
// entry of the written archive at `path` whose name is not well-formed UTF-8.
// Names stay byte for byte. False when the archive cannot be read or patched.
bool ClearFalseUtf8Flags(const std::string& path);

}  // namespace plexarc
