// LineEndingText.h -- bytes as a transfer that rewrites line endings leaves them
#pragma once

#include <string>

namespace plexarc::testing {

// Every 0D 0A written as 0A.
inline std::string ToLf(const std::string& bytes) {
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) {
            out += bytes[i];
        }
    }
    return out;
}

}  // namespace plexarc::testing
