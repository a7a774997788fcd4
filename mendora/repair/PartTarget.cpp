// PartTarget.cpp -- resolve relationship targets against their source part's folder
#include "PartTarget.h"

#include <vector>

#include "platform/Text.h"

namespace mendora {
namespace {

// Translates between relationship targets and part names, without shared state. ResolvePartTarget
// drops the fragment, decodes escapes, joins the source folder and then works through the
// segments; TargetNamesNoPart rejects some targets by their form and judges the rest by that
// result. TargetForPart goes the other way, encoding what PercentDecoded restores.
int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::string PercentDecoded(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A malformed or cut-off escape stays as written: "100%" and "%zz" come out unchanged.
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
            HexValue(text[i + 2]) >= 0) {
            out += char(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            // Skipping both digits means one round of decoding: "%2541" gives "%41", not "A".
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool IsPathByte(unsigned char c) {
    // "%" is left out on purpose, so a literal one becomes "%25" and survives decoding; "/" is in,
    // so folders stay separate.
    static constexpr std::string_view kAllowed = "-._~!$&'()*+,;=:@/";
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           kAllowed.find(char(c)) != std::string_view::npos;
}

// RFC 3986: a scheme is a letter, then letters, digits, "+", "-" or ".", and
// a ":", all before the first "/".
bool HasScheme(std::string_view target) {
    const size_t colon = target.find(':');
    if (colon == std::string_view::npos || colon == 0 ||
        target.substr(0, colon).find('/') != std::string_view::npos) {
        return false;
    }
    // Setting bit 0x20 folds capitals to small letters: "H" (0x48) becomes "h" (0x68).
    const auto isAlpha = [](char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; };
    if (!isAlpha(target[0])) {
        return false;
    }
    for (const char c : target.substr(1, colon - 1)) {
        if (!isAlpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') {
            return false;
        }
    }
    return true;
}

bool IsBookkeepingPart(const std::string& part) {
    const std::string lower = platform::LowerAscii(part);
    const size_t slash = lower.rfind('/');
    const std::string_view folder =
        slash == std::string::npos ? std::string_view() : std::string_view(lower).substr(0, slash);
    // The slash in "/_rels" keeps a folder such as "ppt/my_rels" from counting.
    return lower == "[content_types].xml" ||
           (lower.ends_with(".rels") && (folder == "_rels" || folder.ends_with("/_rels")));
}

}  // namespace

bool TargetNamesNoPart(std::string_view sourceFolder, std::string_view target) {
    if (target.starts_with('#')) {
        return false;
    }
    const std::string_view path = target.substr(0, target.find('#'));
    // A trailing "/" must be caught here, because resolving drops empty segments and "slides/"
    // would come back as "slides".
    if (path.empty() || path.ends_with('/') || HasScheme(path)) {
        return true;
    }
    const std::string part = ResolvePartTarget(sourceFolder, target);
    return part.empty() || IsBookkeepingPart(part);
}

std::string ResolvePartTarget(std::string_view sourceFolder, std::string_view target) {
    if (HasScheme(target.substr(0, target.find('#')))) {
        return {};  // an absolute URI, even without TargetMode="External"
    }
    target = target.substr(0, target.find('#'));
    if (target.empty()) {
        return {};  // a fragment alone points into the source part itself
    }
    // Only the target is decoded; sourceFolder is already a plain name. Decoding precedes the
    // split, so "%2E%2E" acts as "..".
    const std::string path = target.starts_with('/')
                                 ? PercentDecoded(target)
                                 : std::string(sourceFolder) + PercentDecoded(target);
    // Views into path, which must outlive them.
    std::vector<std::string_view> segments;
    const std::string_view view(path);
    for (size_t start = 0; start <= view.size();) {
        size_t end = view.find('/', start);
        if (end == std::string_view::npos) {
            end = view.size();
        }
        const std::string_view segment = view.substr(start, end - start);
        // From "ppt/slides/", "../media/image1.png" removes "slides" and gives
        // "ppt/media/image1.png".
        if (segment == "..") {
            if (!segments.empty()) {
                segments.pop_back();
            }
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = end + 1;
    }
    std::string resolved;
    for (const std::string_view segment : segments) {
        resolved += (resolved.empty() ? "" : "/") + std::string(segment);
    }
    return resolved;
}

std::string TargetForPart(std::string_view name) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string target = "/";
    // Unsigned, so that c >> 4 stays within 0 to 15: a space (0x20) becomes "%20".
    for (const unsigned char c : name) {
        if (IsPathByte(c)) {
            target += char(c);
        } else {
            target += '%';
            target += kHex[c >> 4];
            target += kHex[c & 15];
        }
    }
    return target;
}

std::string RelationshipsPartOf(std::string_view name) {
    const size_t slash = name.rfind('/');
    // Without a folder the file name starts at 0: "document.xml" gives "_rels/document.xml.rels".
    const size_t file = slash == std::string_view::npos ? 0 : slash + 1;
    return std::string(name.substr(0, file)) + "_rels/" + std::string(name.substr(file)) + ".rels";
}

}  // namespace mendora
