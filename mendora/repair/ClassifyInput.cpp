// ClassifyInput.cpp -- tell what an input file is from its bytes, before salvaging it
#include "ClassifyInput.h"

#include <array>
#include <string_view>
#include <vector>

#include "CompoundFileDirectory.h"
#include "platform/Files.h"

namespace mendora {

namespace {

constexpr std::string_view kLocalHeader("PK\x03\x04", 4);
// One MiB, 1,048,576 bytes: the search holds this much of the file at a time, however large the
// file is.
constexpr size_t kPiece = size_t(1) << 20;

struct KindText {
    InputKind kind;
    const char* text;
};

// Looked up by kind, so the order of rows is free. Each text that is not empty begins with a verb,
// to be read on from a mention of the file.
constexpr KindText kKindTexts[] = {
    {InputKind::kUnreadable, "cannot be read as a file."},
    {InputKind::kEmpty, "is empty: there is nothing to repair. Look for an earlier copy."},
    {InputKind::kEncryptedPackage,
     "is protected by a password, not damaged: open it with its password in the program that "
     "made it."},
    {InputKind::kOleCompoundFile,
     "is an older binary Office file (.doc, .xls, .ppt) under a new name: open it in an office "
     "program, or give it its old extension."},
    {InputKind::kZipLike, ""},
    {InputKind::kNoEntries,
     "holds no part of a package (no ZIP entry at all): it is not an Office file, or the damage "
     "took all of it. Look for an earlier copy."},
};

// Folds only A to Z, so 'E' matches 'e' while any other character must be identical. Sizes are
// compared first, which keeps std::equal from reading past the end of b.
bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [&](char16_t x, char16_t y) { return lower(x) == lower(y); });
}

bool HasStream(const std::vector<std::u16string>& names, std::u16string_view wanted) {
    for (const std::u16string& name : names) {
        if (EqualsIgnoringAsciiCase(name, wanted)) {
            return true;
        }
    }
    return false;
}

InputKind ClassifyCompoundFile(int fd, uint64_t size, std::string* detail) {
    std::vector<std::u16string> names;
    std::string why;
    const bool whole = ReadCompoundFileStreamNames(fd, size, &names, &why);
    // Both streams found before a break in the directory still say it.
    if (HasStream(names, u"EncryptionInfo") && HasStream(names, u"EncryptedPackage")) {
        // Returns before the reader's complaint is copied, so an encrypted package has no detail
        // even if its directory broke off later.
        return InputKind::kEncryptedPackage;
    }
    if (!whole) {
        *detail = why;
    }
    return InputKind::kOleCompoundFile;
}

// The offset of the first local header signature, read in pieces that overlap
// by three bytes so that a signature across two of them is seen.
int64_t FindLocalHeader(int fd) {
    std::vector<char> piece(kPiece);
    int64_t offset = 0;
    for (;;) {
        const size_t got = platform::ReadAt(fd, piece.data(), piece.size(), offset);
        const size_t at = std::string_view(piece.data(), got).find(kLocalHeader);
        if (at != std::string_view::npos) {
            return offset + int64_t(at);
        }
        // A piece that was not filled is taken as the end of the file.
        if (got < piece.size()) {
            return -1;
        }
        // The next piece starts at 1,048,576 - 3 = 1,048,573. A signature at 1,048,574 has only
        // two bytes in the first piece, and is found at index 1 of the second.
        offset += int64_t(got - (kLocalHeader.size() - 1));
    }
}

}  // namespace

// The order of the checks matters: the compound file signature is tested before the search, so
// that local header bytes somewhere inside a compound file do not make it ZIP-like.
InputKind ClassifyInput(const std::string& path, std::string* detail) {
    std::string ignored;
    // Bound to a local string when the caller passes null, so the code below can write the detail
    // without testing for it.
    std::string& said = detail != nullptr ? *detail : ignored;
    said.clear();
    const platform::UniqueFd fd = platform::OpenRegularFile(path);
    const std::optional<int64_t> size = fd.IsOpen() ? platform::FileSize(fd.Get()) : std::nullopt;
    if (!size) {
        return InputKind::kUnreadable;
    }
    if (*size == 0) {
        return InputKind::kEmpty;
    }
    std::array<char, 8> head{};
    const size_t got = platform::ReadAt(fd.Get(), head.data(), head.size(), 0);
    // The view covers just the bytes read, as a file may be shorter than the eight asked for.
    if (HasCompoundFileSignature(std::string_view(head.data(), got))) {
        return ClassifyCompoundFile(fd.Get(), uint64_t(*size), &said);
    }
    const int64_t header = FindLocalHeader(fd.Get());
    if (header < 0) {
        return InputKind::kNoEntries;
    }
    said = "first local header at offset " + std::to_string(header);
    return InputKind::kZipLike;
}

const char* DescribeInputKind(InputKind kind) {
    for (const KindText& row : kKindTexts) {
        if (row.kind == kind) {
            return row.text;
        }
    }
    // Reached only by a value that has no row in the table.
    return "";
}

}  // namespace mendora
