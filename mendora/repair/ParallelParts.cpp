// ParallelParts.cpp -- run one job per part on every processor the program may use
#include "ParallelParts.h"

#include <sched.h>

#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace mendora {
namespace {

size_t Processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        return size_t(CPU_COUNT(&set));
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

void ForEachPart(size_t count, const std::function<void(size_t)>& job) {
    std::atomic<size_t> next{0};
    const auto work = [&] {
        for (size_t i = next++; i < count; i = next++) {
            job(i);
        }
    };
    std::vector<std::thread> helpers;
    const size_t wanted = std::min(Processors(), std::max<size_t>(count, 1)) - 1;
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
