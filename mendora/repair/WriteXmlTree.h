// WriteXmlTree.h -- print a recovered libxml2 tree as a document every strict reader accepts
#pragma once

#include <libxml/tree.h>

#include <string>

namespace mendora {

// The declaration, then the root element with everything under it, and the
// comments and processing instructions around it. Only what a strict,
// namespace-aware reader accepts is written: entity references (whose
// declarations are gone), comments holding "--", processing instructions named
// "xml", attributes whose prefix is not bound and the second of two attributes
// with one name are left out; CDATA sections
// become escaped text. Empty when the tree has no root element.
std::string WriteXmlTree(const xmlDoc& doc);

}  // namespace mendora
