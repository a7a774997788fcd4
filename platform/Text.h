// Text.h -- small helpers on names and paths that several layers need alike
#pragma once

#include <string>
#include <string_view>

namespace platform {

// `c` made lower case when it is an ASCII capital; anything else unchanged.
// Part names, extensions and keywords compare this way: never by locale.
constexpr char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}
constexpr char16_t LowerAscii(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
}

// `text` with the ASCII capitals made lower case; other bytes or units unchanged.
std::string LowerAscii(std::string_view text);
std::u16string LowerAscii(std::u16string_view text);

// True when `a` and `b` differ at most in the letter case of ASCII letters.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);
bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b);

// What a reader takes for a name's extension: the text after the last dot of
// the last "/"-separated segment, empty when that segment has no dot. A dot in
// a folder ("ppt.d/media/image2") is not an extension.
std::string_view ExtensionOf(std::string_view name);
std::u16string_view ExtensionOf(std::u16string_view name);

// True when `name` can stand as one entry of a folder: not empty, not "." or
// "..", no "/" and no NUL. A name from outside that passes cannot lead out of
// the folder it is joined to.
bool IsPlainName(std::string_view name);

// `path` without the separators at its end, except that "/" stays "/".
std::string WithoutTrailingSeparators(std::string path);

// The folder a path names its last component in: the text before the last
// "/", "/" for a name at the root, "." when there is no "/" at all. A path
// that ends in "/" names its last component as "" ("a/b/" -> "a/b").
std::string FolderOf(std::string_view path);

// The last component of a path: the text after its last "/" ("a/b.pptx" ->
// "b.pptx", "b.pptx" -> "b.pptx", "a/" -> "").
std::string_view FileNameOf(std::string_view path);

}  // namespace platform
