// ParallelParts.cpp -- run one job per part on every processor the program may use
#include "ParallelParts.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/Processors.h"

namespace mendora {
namespace {

struct Budget {
    std::mutex mutex;
    std::condition_variable released;
    uint64_t held = 0;
};

Budget& TheBudget() {
    static Budget budget;
    return budget;
}

}  // namespace

PartBytesInFlight::PartBytesInFlight(uint64_t bytes) : bytes_(std::min(bytes, kBudget)) {
    Budget& budget = TheBudget();
    std::unique_lock lock(budget.mutex);
    budget.released.wait(lock, [&] { return budget.held + bytes_ <= kBudget; });
    budget.held += bytes_;
}

PartBytesInFlight::~PartBytesInFlight() {
    Budget& budget = TheBudget();
    {
        const std::lock_guard lock(budget.mutex);
        budget.held -= bytes_;
    }
    budget.released.notify_all();
}

uint64_t PartBytesInFlight::Held() {
    Budget& budget = TheBudget();
    const std::lock_guard lock(budget.mutex);
    return budget.held;
}

std::vector<PartJobFailure> ForEachPart(size_t count, const std::function<void(size_t)>& job) {
    std::atomic<size_t> next{0};
    std::mutex failuresMutex;
    std::vector<PartJobFailure> failures;
    failures.reserve(count);  // no job's failure needs to make room
    const auto fail = [&](size_t i, const char* what) noexcept {
        const std::lock_guard lock(failuresMutex);
        try {
            failures.push_back({i, what});
        } catch (...) {
            failures.push_back({i, {}});  // no room for its words: the failure alone
        }
    };
    // An exception must not leave a helper thread (std::terminate would end
    // the program) nor stop the others: it fails its part alone.
    const auto work = [&]() noexcept {
        for (size_t i = next++; i < count; i = next++) {
            try {
                job(i);
            } catch (const std::exception& e) {
                fail(i, e.what());
            } catch (...) {
                fail(i, "an unknown error");
            }
        }
    };
    std::vector<std::thread> helpers;
    const size_t wanted =
        std::min<size_t>(platform::UsableProcessors(), std::max<size_t>(count, 1)) - 1;
    try {
        for (size_t k = 0; k < wanted; ++k) {
            helpers.emplace_back(work);
        }
    } catch (const std::system_error&) {
        // fewer helpers: the calling thread takes what they would have
    }
    work();
    for (std::thread& helper : helpers) {
        helper.join();
    }
    std::sort(failures.begin(), failures.end(),
              [](const PartJobFailure& a, const PartJobFailure& b) { return a.index < b.index; });
    return failures;
}

}  // namespace mendora
