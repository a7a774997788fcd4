// MendXmlFile.h -- check one salvaged XML part on disk and mend it, or take it out
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "MendXmlPart.h"

namespace mendora {

enum class XmlPartFate {
    kWellFormed,  // passed the strict check: not touched
    kMended,      // rewritten with what it held, its open elements closed
    kLeftOut,     // nothing with a root element in it: removed
    kTooLarge,    // beyond MendLimits::maxInputBytes: not touched
    kFailed,      // the mended part could not be written (or the part removed)
};

struct XmlPartOutcome {
    XmlPartFate fate = XmlPartFate::kWellFormed;
    uint64_t bytesBefore = 0;  // the file's size as salvaged, padding included
    uint64_t bytesRead = 0;    // the bytes that could be read as XML text
    uint64_t bytesAfter = 0;   // the mended part's size
    uint64_t placed = 0;       // bytes of the text past a gap the mended part holds
    std::string note;          // why it was mended or left out, or what failed
};

// The whole step for one XML part in the workspace. The salvage pads a cut
// part with zeros up to its declared size; the first NUL ends the text, so the
// file is handed over as it is. A part is written back in place (a link at the
// path is replaced, never followed). A part the salvage decoded past a gap
// (`beforeGap` bytes before it) keeps what can be placed of the text after
// the gap too (XmlAcrossGap.h).
XmlPartOutcome MendXmlFile(const std::string& path, const MendLimits& limits = {},
                           std::optional<uint64_t> beforeGap = std::nullopt);

}  // namespace mendora
