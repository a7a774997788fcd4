// CostBound.h -- processor time of this process, and the bound a cost test may spend (test support)
#pragma once

#include <sys/resource.h>

namespace platform::testing {

// Bounds in cost tests are the shipped build's. The sanitizer build
// (unoptimised, every access checked) runs the same work several times slower,
// so its bound grows by this factor; a cost that grows with the square of the
// input still misses it by far.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr double kBuildSlowdown = 5.0;
#else
inline constexpr double kBuildSlowdown = 1.0;
#endif

// `seconds` of the shipped build, in this build's terms.
inline constexpr double CostBound(double seconds) {
    return seconds * kBuildSlowdown;
}

// User and system time of this process: unlike the wall clock, a busy shared
// machine does not inflate it.
inline double CpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return double(t.tv_sec) + double(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace platform::testing
