// InputRefusal.h -- refuse, with its own message and status, an input the repair cannot take
#pragma once

#include <optional>
#include <string>

namespace mendora::cli {

struct InputRefusal {
    int exitStatus;
    std::string message;  // one line: the input, what it is, what to do
};

// Looks at the input's bytes (ClassifyInput) before anything is made for it:
// an empty file, a password-protected package, an older binary Office file, a
// file without a single entry. Nullopt for an input the salvage takes.
std::optional<InputRefusal> RefuseByContent(const std::string& input);

// The refusal when the salvage found no entry at all in `input`.
InputRefusal NoEntriesFound(const std::string& input);

}  // namespace mendora::cli
