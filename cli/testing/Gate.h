// Gate.h -- hold runs of mendora-cli at their test gate and see when they started (test support)
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>

#include "platform/Files.h"
#include "platform/testing/ScopedEnv.h"

namespace mendora::cli::testing {

// Waits for a condition for up to 30 s; the limit only keeps a broken build
// from hanging the suite, no result depends on it.
inline bool WaitFor(const std::function<bool()>& condition) {
    for (int i = 0; i < 3000; ++i) {
        if (condition()) {
            return true;
        }
        ::usleep(10000);
    }
    return condition();
}

// True once a process is gone or a zombie: it has run to its end.
inline bool HasEnded(pid_t pid) {
    const auto stat = platform::ReadWholeFile("/proc/" + std::to_string(pid) + "/stat");
    if (!stat) {
        return true;
    }
    const size_t paren = stat->rfind(')');
    return paren != std::string::npos && stat->size() > paren + 2 && (*stat)[paren + 2] == 'Z';
}

// The steady clock in nanoseconds, as the gate writes it (one clock for every
// process of the machine).
inline int64_t SteadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The runs' gate (cli/TestGate.h): with MENDORA_CLI_TEST_GATE naming a folder,
// each run of mendora-cli writes "<pid> <start>" to "<input name>.started"
// there once its workspace and staging folder exist, and waits for
// "<input name>.go". <start> is when its job was started, before its process
// was made.
class Gate {
public:
    explicit Gate(std::string folder)
        : folder_((platform::MakeFolder(folder), std::move(folder))),
          env_("MENDORA_CLI_TEST_GATE", folder_) {}

    bool Started(const std::string& name) const {
        return platform::IsRegularFile(folder_ + "/" + name + ".started");
    }
    bool WaitStarted(const std::string& name) const {
        return WaitFor([&] { return Started(name); });
    }
    pid_t Pid(const std::string& name) const { return pid_t(Field<long>(name, 0)); }
    // When the job was started, on SteadyNanoseconds' clock.
    int64_t StartTime(const std::string& name) const { return Field<int64_t>(name, 1); }
    // Lets the run go; returns the time just before, on the same clock.
    int64_t Open(const std::string& name) const {
        const int64_t now = SteadyNanoseconds();
        platform::WriteWholeFile(folder_ + "/" + name + ".go", "");
        return now;
    }

private:
    template <typename T>
    T Field(const std::string& name, int index) const {
        std::istringstream in(
            platform::ReadWholeFile(folder_ + "/" + name + ".started").value_or(""));
        T value{};
        for (int i = 0; i <= index; ++i) {
            in >> value;
        }
        return in ? value : T{};
    }

    std::string folder_;
    platform::testing::ScopedEnv env_;
};

}  // namespace mendora::cli::testing
