// StrictXml.h -- decide whether a bookkeeping part is XML that every reader accepts
//
// tinyxml2 forgives much that other readers refuse (a document of nothing but
// its declaration, junk before the root, two roots, an undefined entity, "<" in
// an attribute value, a name starting with ":"), so it cannot tell whether a
// repaired package will open. The check here uses expat with namespace
// processing, and refuses as well what a package may not carry or what no real
// bookkeeping part needs:
//   - any document type declaration (packages may not use DTDs, and an internal
//     subset is where entity tricks live);
//   - more than kMaxXmlBytes bytes, more than kMaxXmlElements elements, or
//     elements nested deeper than kMaxXmlDepth (tinyxml2, which later loads a
//     kept part, refuses deeper ones itself).
// Files are read in blocks, so a huge part costs time in proportion to what is
// read before the verdict, and little memory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mendora {

constexpr int64_t kMaxXmlBytes = int64_t(64) << 20;
constexpr int64_t kMaxXmlElements = int64_t(1) << 18;
constexpr int kMaxXmlDepth = 100;

// Whether prefixes must be declared and names have at most one colon, not at
// either end. Checked for the bookkeeping parts, whose readers insist on it;
// ignored where other parts are only looked at to see whether they are whole.
enum class XmlNamespaces { kChecked, kIgnored };

// True when `text` is one well-formed XML document (namespace-well-formed
// unless `namespaces` says otherwise) within the bounds above, without a
// document type declaration. When false and `why` is not null, *why names the
// first fault ("line 1: undefined entity").
bool IsStrictXml(std::string_view text, std::string* why = nullptr,
                 XmlNamespaces namespaces = XmlNamespaces::kChecked);

// The same for the regular file at `path` (a link is not followed). A missing
// or unreadable file, a folder or a device is not well-formed.
bool IsStrictXmlFile(const std::string& path, std::string* why = nullptr,
                     XmlNamespaces namespaces = XmlNamespaces::kChecked);

}  // namespace mendora
