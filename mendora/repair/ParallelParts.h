// ParallelParts.h -- run one job per part on every processor the program may use
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace mendora {

// A job that ended in an exception: the part it was for has failed.
struct PartJobFailure {
    size_t index;
    std::string what;
};

// Calls job(i) once for every i below count, from up to as many threads as
// there are processors (the calling thread among them), and returns when all
// are done. Jobs must not touch one another's data. Without a second thread
// (none could be started) every job runs on the calling thread. An exception
// a job throws ends that job alone, on whichever thread it ran: the failures
// come back, by index, for the caller to fail those parts.
std::vector<PartJobFailure> ForEachPart(size_t count, const std::function<void(size_t)>& job);

// The bytes of parts held in memory at once, across every thread of the
// process: a job about to load a part holds its size here while it works on
// it, and waits while others hold too much. One part larger than the whole
// budget is let through alone.
class PartBytesInFlight {
public:
    static constexpr uint64_t kBudget = uint64_t(160) << 20;

    explicit PartBytesInFlight(uint64_t bytes);
    ~PartBytesInFlight();
    PartBytesInFlight(const PartBytesInFlight&) = delete;
    PartBytesInFlight& operator=(const PartBytesInFlight&) = delete;

    // What the jobs of the process hold now.
    static uint64_t Held();

private:
    uint64_t bytes_;
};

}  // namespace mendora
