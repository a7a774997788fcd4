// Processors_test.cpp -- the processor count follows the affinity mask
#include "Processors.h"

#include <gtest/gtest.h>
#include <sched.h>

namespace platform {
namespace {

// Compares the count with the process's current affinity mask, then narrows the mask to one
// processor and expects 1.
TEST(Processors, CountIsTheAffinityMask) {
    cpu_set_t saved;
    ASSERT_EQ(::sched_getaffinity(0, sizeof saved, &saved), 0);
    EXPECT_EQ(UsableProcessors(), unsigned(CPU_COUNT(&saved)));
    cpu_set_t one;
    CPU_ZERO(&one);
    // Takes the first processor already allowed, as processor 0 may lie outside the mask.
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &saved)) {
            CPU_SET(cpu, &one);
            break;
        }
    }
    ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
    const unsigned restricted = UsableProcessors();
    ::sched_setaffinity(0, sizeof saved, &saved);
    EXPECT_EQ(restricted, 1u);
}

}  // namespace
}  // namespace platform
