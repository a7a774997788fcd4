// TestGate.cpp -- hold a run where a test asked, until the test lets it go
#include "TestGate.h"

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Files.h"
#include "platform/Text.h"

namespace mendora::cli {

#if defined(MENDORA_TEST_HOOKS) && MENDORA_TEST_HOOKS

namespace {

constexpr int kWaitsOf10Ms = 12000;

// Inherited by a child forked after NoteJobStart: the parent's moment.
int64_t jobStart = 0;

int64_t SteadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

void NoteJobStart() {
    jobStart = SteadyNanoseconds();
}

void PassTestGate(const std::string& input) {
    const char* folder = std::getenv("MENDORA_CLI_TEST_GATE");
    if (folder == nullptr || *folder == '\0') {
        return;
    }
    const std::string base = std::string(folder) + "/" + std::string(platform::FileNameOf(input));
    const int64_t start = jobStart != 0 ? jobStart : SteadyNanoseconds();
    // Written under another name first, so the test never reads half a line.
    const std::string started = base + ".started";
    if (!platform::WriteWholeFile(started + ".tmp",
                                  std::to_string(::getpid()) + " " + std::to_string(start)) ||
        std::rename((started + ".tmp").c_str(), started.c_str()) != 0) {
        return;
    }
    for (int i = 0; i < kWaitsOf10Ms && !platform::IsRegularFile(base + ".go"); ++i) {
        ::usleep(10000);
    }
}

#else

void NoteJobStart() {}

void PassTestGate(const std::string&) {}

#endif

}  // namespace mendora::cli
