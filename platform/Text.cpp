// Text.cpp -- small helpers on names and paths that several layers need alike
#include "Text.h"

namespace platform {
namespace {

// Narrow and wide names follow the same rules because each pair of public overloads calls one
// shared template. The path helpers work on text alone, cutting at "/" without asking the file
// system. The extension and file name come back as views into the caller's text, so that text must
// outlive them.
template <typename String, typename View>
String Lowered(View text) {
    String out(text);
    for (auto& c : out) {
        c = LowerAscii(c);
    }
    return out;
}

template <typename View>
bool EqualFolded(View a, View b) {
    // Folding never changes a length, so unequal sizes settle it, and b[i] below stays in range.
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

template <typename View>
View ExtensionIn(View name) {
    const size_t slash = name.find_last_of('/');
    const size_t dot = name.find_last_of('.');
    // In "ppt.d/media/image2" the last dot (3) lies before the last slash (11), so it belongs to a
    // folder.
    if (dot == View::npos || (slash != View::npos && dot < slash)) {
        return {};
    }
    return name.substr(dot + 1);
}

}  // namespace

std::string LowerAscii(std::string_view text) {
    return Lowered<std::string>(text);
}

std::u16string LowerAscii(std::u16string_view text) {
    return Lowered<std::u16string>(text);
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return EqualFolded(a, b);
}

bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
    return EqualFolded(a, b);
}

std::string_view ExtensionOf(std::string_view name) {
    return ExtensionIn(name);
}

std::u16string_view ExtensionOf(std::u16string_view name) {
    return ExtensionIn(name);
}

std::string WithoutTrailingSeparators(std::string path) {
    // Stopping at one character keeps "/" and spares back() an empty string.
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

bool IsPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

std::string FolderOf(std::string_view path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string_view::npos) {
        return ".";
    }
    return slash == 0 ? "/" : std::string(path.substr(0, slash));
}

std::string_view FileNameOf(std::string_view path) {
    // Without a slash, npos + 1 wraps to 0 and the whole path is returned.
    return path.substr(path.find_last_of('/') + 1);
}

}  // namespace platform
