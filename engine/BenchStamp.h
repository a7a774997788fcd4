// BenchStamp.h -- the moment the start page says it is ready, for the start-up benchmark
//
// Internal to the engine.
#pragma once

namespace engine {

// When MENDORA_READY_STAMP names a file, writes the wall-clock time in microseconds since the
// epoch to it, the first time only. Otherwise does nothing.
void WriteBenchStamp();

}  // namespace engine
