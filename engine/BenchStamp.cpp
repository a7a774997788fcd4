// BenchStamp.cpp -- the moment the start page says it is ready, for the start-up benchmark
#include "BenchStamp.h"

#include <glib.h>

#include <cstdio>

#include "TestHooks.h"

namespace engine {

void WriteBenchStamp() {
    static bool written = false;
    const char* path = ReadyStampFile();
    if (written || !path || !*path) {
        return;
    }
    written = true;
    if (FILE* file = std::fopen(path, "w")) {
        std::fprintf(file, "%lld\n", static_cast<long long>(g_get_real_time()));
        std::fclose(file);
    }
}

}  // namespace engine
