// ParallelParts.h -- run one job per part on every processor the program may use
#pragma once

#include <cstddef>
#include <functional>

namespace mendora {

// Calls job(i) once for every i below count, from up to as many threads as
// there are processors (the calling thread among them), and returns when all
// are done. Jobs must not touch one another's data. Without a second thread
// (none could be started) every job runs on the calling thread.
void ForEachPart(size_t count, const std::function<void(size_t)>& job);

}  // namespace mendora
