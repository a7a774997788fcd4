// Processors.h -- how many processors this process may run on
#pragma once

namespace platform {

// The processors in this process's affinity mask (what `taskset` or a
// container's cpuset allows), or the online processors when the mask cannot be
// read; at least 1. Work is split by this, not by the machine's total.
unsigned UsableProcessors();

}  // namespace platform
