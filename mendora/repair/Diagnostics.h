// Diagnostics.h -- where the content-type rules report parts they cannot type
#pragma once

#include <ostream>

namespace mendora {

// Standard output unless redirected: a front end that prints a machine-readable
// report there sends the diagnostics elsewhere, so that the two never mix.
std::ostream& DiagnosticStream();
void SetDiagnosticStream(std::ostream* stream);

}  // namespace mendora
