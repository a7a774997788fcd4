// Diagnostics.cpp -- the stream for the content-type rules' diagnostics
#include "Diagnostics.h"

#include <iostream>

namespace mendora {
namespace {

std::ostream* diagnostics = &std::cout;

}  // namespace

std::ostream& DiagnosticStream() {
    return *diagnostics;
}

void SetDiagnosticStream(std::ostream* stream) {
    diagnostics = stream != nullptr ? stream : &std::cout;
}

}  // namespace mendora
