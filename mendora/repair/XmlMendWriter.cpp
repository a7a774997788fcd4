// XmlMendWriter.cpp -- write a recovering parser's events as a document every strict reader accepts
#include "XmlMendWriter.h"

#include <cstdint>

namespace mendora {
namespace {

constexpr std::string_view kStandalone = " standalone=\"yes\"";
// libxml2 refuses a document nested deeper than this unless told otherwise,
// and stops reading there: an element deeper still is left out with all it
// holds, so that what is written is read back whole.
constexpr size_t kMaxDepth = 256;

// Escapes what cannot stand for itself: markup, and the white space that a
// reader would normalise (it came from a character reference, so it stays one).
void AppendEscaped(std::string& out, std::string_view text, bool inAttribute) {
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += inAttribute ? "&quot;" : "\"";
                break;
            case '\r':
                out += "&#13;";
                break;
            case '\n':
                out += inAttribute ? "&#10;" : "\n";
                break;
            case '\t':
                out += inAttribute ? "&#9;" : "\t";
                break;
            default:
                // No control character reaches here from a 1.0 document; the
                // guard keeps one that would (from a 1.1 reference) out.
                if (uint8_t(c) >= 0x20) {
                    out += c;
                }
        }
    }
}

// libxml2 keeps attribute values (namespace names among them) as its parser
// holds them when it substitutes no entity: an '&' the document wrote as a
// reference is "&#38;".
std::string ParsedValue(std::string_view held) {
    std::string value;
    for (size_t at = 0; at < held.size();) {
        if (held.substr(at, 5) == "&#38;") {
            value += '&';
            at += 5;
        } else {
            value += held[at++];
        }
    }
    return value;
}

bool HasColon(std::string_view text) {
    return text.find(':') != std::string_view::npos;
}

void AppendQName(std::string& out, std::string_view prefix, bool hasPrefix,
                 std::string_view local) {
    if (hasPrefix) {
        out.append(prefix).append(":");
    }
    out.append(local);
}

bool IsReservedTarget(std::string_view target) {
    return target.size() == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' &&
           (target[2] | 0x20) == 'l';
}

// A recovering parser keeps both of two attributes with the same name (or the
// same local name in the same namespace); the first one stands.
bool IsRepeated(const std::vector<XmlMendWriter::Attribute>& attributes, size_t i) {
    for (size_t earlier = 0; earlier < i; ++earlier) {
        if (attributes[earlier].local == attributes[i].local &&
            attributes[earlier].uri == attributes[i].uri &&
            attributes[earlier].bound == attributes[i].bound) {
            return true;
        }
    }
    return false;
}

}  // namespace

// The declaration stands first from the start, so that the text is never
// moved to make room for it; Finish takes "standalone" out when it was not.
XmlMendWriter::XmlMendWriter()
    : out_("<?xml version=\"1.0\" encoding=\"UTF-8\"" + std::string(kStandalone) + "?>\r\n") {}

void XmlMendWriter::Start(std::string_view local, std::string_view prefix, bool hasPrefix,
                          bool bound, const std::vector<Namespace>& namespaces,
                          const std::vector<Attribute>& attributes) {
    if (Skipping() || rootEnded_ || !bound || HasColon(local) || (hasPrefix && HasColon(prefix)) ||
        open_.size() >= kMaxDepth) {
        // A name no namespace-aware reader takes: the damage's, as what it
        // holds most likely is.
        ++skipDepth_;
        return;
    }
    rootStarted_ = true;
    out_ += '<';
    const size_t nameAt = out_.size();
    AppendQName(out_, prefix, hasPrefix, local);
    const size_t nameLength = out_.size() - nameAt;
    for (const Namespace& ns : namespaces) {
        if (ns.hasPrefix && HasColon(ns.prefix)) {
            continue;
        }
        out_ += " xmlns";
        if (ns.hasPrefix) {
            out_.append(":").append(ns.prefix);
        }
        out_ += "=\"";
        AppendEscaped(out_, ParsedValue(ns.uri), true);
        out_ += '"';
    }
    for (size_t i = 0; i < attributes.size(); ++i) {
        const Attribute& a = attributes[i];
        if (!a.bound || HasColon(a.local) || (a.hasPrefix && HasColon(a.prefix)) ||
            IsRepeated(attributes, i)) {
            continue;
        }
        out_ += ' ';
        AppendQName(out_, a.prefix, a.hasPrefix, a.local);
        out_ += "=\"";
        AppendEscaped(out_, ParsedValue(a.value), true);
        out_ += '"';
    }
    out_ += '>';
    open_.push_back({nameAt, nameLength, out_.size()});
}

void XmlMendWriter::End() {
    if (Skipping()) {
        --skipDepth_;
        return;
    }
    if (open_.empty()) {
        return;
    }
    const Open element = open_.back();
    open_.pop_back();
    if (out_.size() == element.afterStart) {
        out_.back() = '/';
        out_ += '>';
    } else {
        out_ += "</";
        out_.append(out_, element.nameAt, element.nameLength);
        out_ += '>';
    }
    rootEnded_ = open_.empty();
}

void XmlMendWriter::Text(std::string_view text) {
    if (!Skipping() && !open_.empty()) {
        AppendEscaped(out_, text, false);
    }
}

void XmlMendWriter::Comment(std::string_view text) {
    // A recovering parser keeps a comment holding "--"; no reader would.
    if (Skipping() || text.find("--") != std::string_view::npos ||
        (!text.empty() && text.back() == '-')) {
        return;
    }
    out_.append("<!--").append(text).append("-->");
}

void XmlMendWriter::Instruction(std::string_view target, std::string_view data) {
    if (Skipping() || IsReservedTarget(target) || data.find("?>") != std::string_view::npos) {
        return;
    }
    out_.append("<?").append(target);
    if (!data.empty()) {
        out_.append(" ").append(data);
    }
    out_.append("?>");
}

std::string XmlMendWriter::Finish(bool standalone) {
    if (!rootStarted_) {
        return {};
    }
    // The elements the damage left open are closed.
    while (!open_.empty()) {
        End();
    }
    if (!standalone) {
        out_.erase(out_.find(kStandalone), kStandalone.size());
    }
    return std::move(out_);
}

}  // namespace mendora
