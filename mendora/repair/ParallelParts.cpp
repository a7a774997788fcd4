// ParallelParts.cpp -- run one job per part on every processor the program may use
#include "ParallelParts.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/Processors.h"

namespace mendora {

void ForEachPart(size_t count, const std::function<void(size_t)>& job) {
    std::atomic<size_t> next{0};
    const auto work = [&] {
        for (size_t i = next++; i < count; i = next++) {
            job(i);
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
}

}  // namespace mendora
