// TestGate.cpp -- hold a run where a test asked, until the test lets it go
#include "TestGate.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Files.h"
#include "platform/Text.h"

namespace mendora::cli {
namespace {

constexpr int kWaitsOf10Ms = 12000;

}  // namespace

void PassTestGate(const std::string& input) {
    const char* folder = std::getenv("MENDORA_CLI_TEST_GATE");
    if (folder == nullptr || *folder == '\0') {
        return;
    }
    const std::string base = std::string(folder) + "/" + std::string(platform::FileNameOf(input));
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

}  // namespace mendora::cli
