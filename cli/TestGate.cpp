// TestGate.cpp -- hold a run where a test asked, until the test lets it go
#include "TestGate.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Files.h"

namespace mendora::cli {

#if defined(MENDORA_TEST_HOOKS) && MENDORA_TEST_HOOKS

namespace {

constexpr int kWaitsOf10Ms = 12000;

std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void PassTestGate(const std::string& input) {
    const char* folder = std::getenv("MENDORA_CLI_TEST_GATE");
    if (folder == nullptr || *folder == '\0') {
        return;
    }
    const std::string base = std::string(folder) + "/" + BaseName(input);
    // Written under another name first, so the test never reads half an id.
    const std::string started = base + ".started";
    if (!platform::WriteWholeFile(started + ".tmp", std::to_string(::getpid())) ||
        std::rename((started + ".tmp").c_str(), started.c_str()) != 0) {
        return;
    }
    for (int i = 0; i < kWaitsOf10Ms && !platform::IsRegularFile(base + ".go"); ++i) {
        ::usleep(10000);
    }
}

#else

void PassTestGate(const std::string&) {}

#endif

}  // namespace mendora::cli
