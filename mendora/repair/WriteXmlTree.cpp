// WriteXmlTree.cpp -- print a recovered libxml2 tree as a document every strict reader accepts
#include "WriteXmlTree.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace mendora {

namespace {

std::string_view Text(const xmlChar* s) {
    return s == nullptr ? std::string_view() : std::string_view(reinterpret_cast<const char*>(s));
}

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

bool HasColon(const xmlChar* text) {
    return text != nullptr && std::strchr(reinterpret_cast<const char*>(text), ':') != nullptr;
}

// A name a namespace-aware reader takes. The parser has split the prefix off,
// so a colon left in the name is a prefix it could not bind, or a second
// colon (damage such as "a:noa:rPr"); a prefix holding one comes from a
// declaration no reader accepts.
bool IsWritableName(const xmlNs* ns, const xmlChar* name) {
    return !HasColon(name) && (ns == nullptr || !HasColon(ns->prefix));
}

void AppendQName(std::string& out, const xmlNs* ns, const xmlChar* name) {
    if (ns != nullptr && ns->prefix != nullptr) {
        out += Text(ns->prefix);
        out += ':';
    }
    out += Text(name);
}

// libxml2 keeps a namespace name as its parser holds attribute values when it
// substitutes no entity: an '&' the document wrote as a reference is "&#38;".
std::string NamespaceName(std::string_view href) {
    std::string name;
    for (size_t at = 0; at < href.size();) {
        if (href.substr(at, 5) == "&#38;") {
            name += '&';
            at += 5;
        } else {
            name += href[at++];
        }
    }
    return name;
}

void AppendNamespaces(std::string& out, const xmlNode& element) {
    for (const xmlNs* ns = element.nsDef; ns != nullptr; ns = ns->next) {
        if (HasColon(ns->prefix)) {
            continue;
        }
        out += " xmlns";
        if (ns->prefix != nullptr) {
            out += ':';
            out += Text(ns->prefix);
        }
        out += "=\"";
        AppendEscaped(out, NamespaceName(Text(ns->href)), true);
        out += '"';
    }
}

std::string_view NamespaceOf(const xmlAttr& attr) {
    return attr.ns != nullptr ? Text(attr.ns->href) : std::string_view();
}

// A recovering parser keeps both of two attributes with the same name (or the
// same local name in the same namespace); the first one stands.
bool IsRepeated(const xmlAttr& attr, const xmlNode& element) {
    for (const xmlAttr* earlier = element.properties; earlier != &attr; earlier = earlier->next) {
        if (Text(earlier->name) == Text(attr.name) && NamespaceOf(*earlier) == NamespaceOf(attr)) {
            return true;
        }
    }
    return false;
}

void AppendAttributes(std::string& out, const xmlNode& element) {
    for (const xmlAttr* attr = element.properties; attr != nullptr; attr = attr->next) {
        if (!IsWritableName(attr->ns, attr->name) || IsRepeated(*attr, element)) {
            continue;
        }
        out += ' ';
        AppendQName(out, attr->ns, attr->name);
        out += "=\"";
        for (const xmlNode* part = attr->children; part != nullptr; part = part->next) {
            if (part->type == XML_TEXT_NODE) {
                AppendEscaped(out, Text(part->content), true);
            }
        }
        out += '"';
    }
}

bool IsReservedTarget(std::string_view target) {
    return target.size() == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' &&
           (target[2] | 0x20) == 'l';
}

// Writes a node that has no children of its own (everything but an element).
void AppendLeaf(std::string& out, const xmlNode& node) {
    const std::string_view content = Text(node.content);
    switch (node.type) {
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
            AppendEscaped(out, content, false);
            break;
        case XML_COMMENT_NODE:
            // A recovering parser keeps a comment holding "--"; no reader would.
            if (content.find("--") == std::string_view::npos &&
                (content.empty() || content.back() != '-')) {
                out.append("<!--").append(content).append("-->");
            }
            break;
        case XML_PI_NODE:
            if (!IsReservedTarget(Text(node.name)) &&
                content.find("?>") == std::string_view::npos) {
                out.append("<?").append(Text(node.name));
                if (!content.empty()) {
                    out.append(" ").append(content);
                }
                out.append("?>");
            }
            break;
        default:  // entity references, and nothing else can stand here
            break;
    }
}

// Writes the start of an element, or the whole of one without children.
// True when its children follow.
bool AppendStart(std::string& out, const xmlNode& element) {
    out += '<';
    AppendQName(out, element.ns, element.name);
    AppendNamespaces(out, element);
    AppendAttributes(out, element);
    out += element.children != nullptr ? ">" : "/>";
    return element.children != nullptr;
}

void AppendEnd(std::string& out, const xmlNode& element) {
    out += "</";
    AppendQName(out, element.ns, element.name);
    out += '>';
}

// Depth first without recursion: the parser bounds the depth, but the walk
// need not rely on it. An element whose children all wrote nothing (entity
// references, elements without a writable name) is closed as an empty one, as
// it would be when read again. An element without a writable name is left out
// with everything in it: it is the damage's, as what it holds most likely is.
void AppendElement(std::string& out, const xmlNode* root) {
    const xmlNode* node = root;
    size_t afterStart = std::string::npos;  // where the last start tag ended
    for (;;) {
        const bool isElement = node->type == XML_ELEMENT_NODE;
        const bool leftOut = isElement && !IsWritableName(node->ns, node->name);
        if (!leftOut && (isElement ? AppendStart(out, *node) : (AppendLeaf(out, *node), false))) {
            afterStart = out.size();
            node = node->children;
            continue;
        }
        while (node != root && node->next == nullptr) {
            node = node->parent;
            if (out.size() == afterStart) {
                out.back() = '/';
                out += '>';
            } else {
                AppendEnd(out, *node);
            }
            afterStart = std::string::npos;
        }
        if (node == root) {
            return;
        }
        node = node->next;
    }
}

}  // namespace

std::string WriteXmlTree(const xmlDoc& doc) {
    const xmlNode* root = nullptr;
    for (const xmlNode* n = doc.children; n != nullptr && root == nullptr; n = n->next) {
        root = n->type == XML_ELEMENT_NODE ? n : nullptr;
    }
    if (root == nullptr || !IsWritableName(root->ns, root->name)) {
        return {};
    }
    std::string out = doc.standalone == 1
                          ? "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                          : "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    for (const xmlNode* n = doc.children; n != nullptr; n = n->next) {
        if (n == root) {
            AppendElement(out, root);
        } else if (n->type == XML_COMMENT_NODE || n->type == XML_PI_NODE) {
            AppendLeaf(out, *n);
        }
    }
    return out;
}

}  // namespace mendora
