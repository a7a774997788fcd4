// inflate-floor.cpp -- the least a salvage must do: find the headers, inflate every entry
//
//   inflate-floor PACKAGE
//
// Maps the package, collects every local header signature with memmem, then
// raw-inflates each entry through one reused 128 KiB buffer whose contents are
// dropped. No file is written, nothing is checked beyond what inflate checks.
// The mapped pages count in the peak RSS; they are page cache, not heap.
// Prints "floor ENTRIES INFLATED_BYTES SCAN_S INFLATE_S".
#include <chrono>
#include <cstdio>

#include "PackageMap.h"

namespace {

constexpr size_t kOutputChunk = 128 * 1024;  // as the library's decoder

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PACKAGE\n", argv[0]);
        return 2;
    }
    const bench::PackageMap package(argv[1]);
    if (package.Size() == 0) {
        std::fprintf(stderr, "inflate-floor: %s: cannot map\n", argv[1]);
        return 1;
    }
    auto start = std::chrono::steady_clock::now();
    const std::vector<size_t> headers = bench::FindLocalHeaders(package);
    const double scanSeconds = SecondsSince(start);

    start = std::chrono::steady_clock::now();
    std::vector<unsigned char> scratch(kOutputChunk);
    unsigned long long inflated = 0;
    for (const size_t offset : headers) {
        inflated += bench::InflateEntryAt(package, offset, scratch, nullptr);
    }
    const double inflateSeconds = SecondsSince(start);

    std::printf("floor %zu %llu %.4f %.4f\n", headers.size(), inflated, scanSeconds,
                inflateSeconds);
    return 0;
}
