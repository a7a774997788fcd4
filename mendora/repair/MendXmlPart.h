// MendXmlPart.h -- make a cut or malformed XML part well-formed again, keeping what it held
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mendora {

// Bounds on the work one part may cost.
struct MendLimits {
    // Larger parts are not mended (the caller keeps its own handling). The
    // mend holds no tree: it writes as it parses, so it holds the part a few
    // times over (as read, as UTF-8 text, as written) and nothing more.
    size_t maxInputBytes = size_t(128) << 20;
    // A document that keeps raising errors is garbage past that point; the
    // parse stops there and keeps what came before.
    size_t maxErrors = 10000;
};

// Reads `decoded`, the bytes of an XML part that really were decoded (no
// padding), in the encoding they declare (converted to UTF-8 first, up to the
// first byte that is not of it), with a recovering parser and writes into
// `mended` a well-formed UTF-8 document, declared as UTF-8, holding every
// complete element, attribute, text, comment and processing instruction that
// came before the damage, with the namespace declarations kept and every
// element still open closed (XmlMendWriter.h). A document type declaration is
// dropped, with whatever it declared; references to entities it declared are
// dropped too. Nothing outside `decoded` is ever read.
//
// Returns false, with `mended` empty and `why` saying so, when nothing with a
// root element can be made of it (nothing decoded, only a declaration, bytes
// that are not XML, a part too large to mend) or memory ran out while it was
// mended; the caller then leaves the part out. The result always passes
// IsWellFormedXmlText.
// `readable`, when given, is set to the bytes of UTF-8 text the parser was
// given (what could be read of the part as text).
bool MendXmlPart(std::string_view decoded, std::string* mended, std::string* why = nullptr,
                 const MendLimits& limits = {}, size_t* readable = nullptr);

}  // namespace mendora
