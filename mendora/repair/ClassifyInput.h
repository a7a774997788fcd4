// ClassifyInput.h -- tell what an input file is from its bytes, before salvaging it
#pragma once

#include <cstdint>
#include <string>

namespace mendora {

enum class InputKind {
    kUnreadable,        // not a regular file that can be opened and read
    kEmpty,             // zero bytes
    kEncryptedPackage,  // a compound file holding EncryptionInfo and EncryptedPackage
    kOleCompoundFile,   // any other compound file: an older binary Office file
    kZipLike,           // a local file header somewhere: the salvage takes it
    kNoEntries,         // none of these, so nothing a salvage could find
};

// Looks at the file at `path` without trusting its name: its size, its first
// bytes, and for a compound file its directory; for anything else it looks for
// a local file header signature anywhere in the file (one read pass, in pieces).
// `detail`, when given, says what was seen (a directory that could not be read
// fully, the offset of the first local header).
InputKind ClassifyInput(const std::string& path, std::string* detail = nullptr);

// One line for the user: what the file is and what to do about it. Empty for
// kZipLike, which is repaired.
const char* DescribeInputKind(InputKind kind);

}  // namespace mendora
