// Umask.cpp -- read the umask from /proc instead of setting it to read it
#include "Umask.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "Files.h"

namespace platform {
namespace {

// Finds the mask in the text of /proc/self/status and reads it as octal. An unreadable file, a
// missing field or a malformed number yields the fallback.
constexpr mode_t kFallbackMask = 077;
// The leading newline ties the match to the start of a line.
constexpr std::string_view kField = "\nUmask:";

}  // namespace

mode_t CurrentUmask() {
    const auto status = ReadWholeFile("/proc/self/status");
    if (!status) {
        return kFallbackMask;
    }
    const size_t at = status->find(kField);
    if (at == std::string::npos) {
        return kFallbackMask;
    }
    const char* digits = status->c_str() + at + kField.size();
    char* end = nullptr;
    const unsigned long mask = std::strtoul(digits, &end, 8);
    // No digits, trailing text or bits beyond 0777 mean no usable mask.
    if (end == digits || (*end != '\n' && *end != '\0') || mask > 0777) {
        return kFallbackMask;
    }
    return mode_t(mask);
}

mode_t NewFileMode(mode_t requested) {
    return requested & ~CurrentUmask() & 07777;
}

}  // namespace platform
