// MendContentParts.h -- mend the XML parts the damage broke, leave out what cannot be a part
#pragma once

#include <string>
#include <vector>

#include "COfficeFile.h"
#include "StepOutcomes.h"

namespace mendora {

// Runs after the salvage and ScanFolder, before the bookkeeping checks, so
// that those see the parts as they will be packed. Every XML part (a name
// ending in ".xml" or ".rels", in any case) but the two bookkeeping parts,
// which have their own rebuild, goes through MendXmlFile: kept byte for byte
// when well-formed (a prefix left undeclared aside), else mended in place or,
// when nothing with a root element is left, removed. A part the salvage record calls cut is first
// shortened to the bytes that were really decoded, so the zeros after them (which a UTF-16 part
// could take for text) never reach the parser. Any other file keeps what the salvage wrote, unless
// it is an entry no part can be (a name holding control characters or bytes that are not UTF-8, or
// a name the end of the file cut off) whose data failed its CRC or decoded to nothing: such headers
// are damage, and the zeros the salvage padded them with would make readers
// refuse the package. Removed files leave partList.
ContentPartsOutcome MendContentParts(COfficeFile& file);

// True when no part can bear `name`: it holds a C0 or C1 control character
// or DEL, or a byte that was not UTF-8 (decoded as a lone low surrogate).
bool CannotBePartName(const std::u16string& name);

}  // namespace mendora
