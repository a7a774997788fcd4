// RecoveryLines.h -- the recovery report as text for people: one line a part, one plain sentence
#pragma once

#include <string>

#include "RecoveryReport.h"

namespace mendora {

// One part's line, as `mendora-cli --report` prints it and the desktop
// program's Details window lists it: two blanks, the fate padded to nine
// columns, `shownName` (the part's name as the caller shows it: escaped for a
// terminal, or as it is), then what was kept of it ("closed    a.xml: 538
// bytes decoded"). No line end.
std::string RecoveryPartLine(const PartRecovery& part, const std::string& shownName);

// What that line says after the part's name (": 538 bytes decoded", "; references to lost parts
// removed"), empty when its fate says all.
std::string RecoveryPartDetail(const PartRecovery& part);

// What was recovered in one plain sentence, for the message that ends a
// repair: "12 of 15 slides recovered; 3 slides, 2 layouts and the notes
// master could not be recovered". Parts that are not in the copy (left out,
// missing) count as not recovered, grouped by kind; a package without slides
// counts parts. "Every part was recovered" when nothing was lost, with the
// number of parts kept in part (cut, damaged, closed) when there are any.
std::string RecoverySentence(const RecoveryReport& report);

}  // namespace mendora
