// ParallelParts_test.cpp -- jobs on every processor: failures stay with their part, memory is
// shared
#include "ParallelParts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <stdexcept>
#include <thread>

namespace mendora {
namespace {

// A job that throws fails its own part; the program goes on, and every other
// job runs.
TEST(ForEachPart, AnExceptionFailsItsPartAlone) {
    constexpr size_t kJobs = 64;
    std::vector<std::atomic<int>> ran(kJobs);
    const auto failures = ForEachPart(kJobs, [&](size_t i) {
        ++ran[i];
        if (i % 10 == 3) {
            throw std::runtime_error("part " + std::to_string(i));
        }
        if (i == 40) {
            throw std::bad_alloc();
        }
    });
    for (size_t i = 0; i < kJobs; ++i) {
        EXPECT_EQ(ran[i].load(), 1) << i;
    }
    std::vector<size_t> failed;
    for (const PartJobFailure& failure : failures) {
        failed.push_back(failure.index);
        if (failure.index != 40) {
            EXPECT_EQ(failure.what, "part " + std::to_string(failure.index));
        }
    }
    EXPECT_EQ(failed, (std::vector<size_t>{3, 13, 23, 33, 40, 43, 53, 63}));
}

// However many threads hold parts, the bytes they hold together stay within
// the budget; a part larger than the budget is held alone.
TEST(PartBytesInFlight, HoldsNoMoreThanTheBudgetAtOnce) {
    constexpr uint64_t kThird = PartBytesInFlight::kBudget / 3 + 1;
    std::atomic<uint64_t> most{0};
    std::atomic<int> running{0}, mostRunning{0};
    const auto note = [&] {
        uint64_t held = PartBytesInFlight::Held(), seen = most.load();
        while (held > seen && !most.compare_exchange_weak(seen, held)) {
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                const PartBytesInFlight hold(
                    t == 0 && round % 5 == 0 ? PartBytesInFlight::kBudget * 2 : kThird);
                const int now = ++running;
                int seen = mostRunning.load();
                while (now > seen && !mostRunning.compare_exchange_weak(seen, now)) {
                }
                note();
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                --running;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_LE(most.load(), PartBytesInFlight::kBudget);
    EXPECT_LE(mostRunning.load(), 2) << "a third of the budget and one byte: two at a time";
    EXPECT_EQ(PartBytesInFlight::Held(), 0u);
}

}  // namespace
}  // namespace mendora
