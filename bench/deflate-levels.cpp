// deflate-levels.cpp -- how fast and how small each zlib level packs a package's markup
//
//   deflate-levels PACKAGE [ROUNDS]
//
// Inflates every .xml and .rels entry of PACKAGE into memory, then deflates each
// part on its own, as the packer does through libzip (raw deflate, 32 KiB
// window, memLevel 9, default strategy), at levels 1 to 9. Each level is run
// ROUNDS times (default 5); the median and the smallest CPU time of the thread
// are printed (CPU, not wall: the machine this runs on is shared) with the
// packed size.
#include <time.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "PackageMap.h"

namespace {

constexpr int kLibzipMemLevel = 9;  // libzip asks zlib for MAX_MEM_LEVEL

bool IsMarkup(std::string_view name) {
    const auto endsWith = [&](std::string_view tail) {
        return name.size() >= tail.size() && name.substr(name.size() - tail.size()) == tail;
    };
    return endsWith(".xml") || endsWith(".rels");
}

std::vector<std::string> InflateMarkup(const bench::PackageMap& package) {
    std::vector<std::string> parts;
    std::vector<unsigned char> scratch(128 * 1024);
    for (const size_t offset : bench::FindLocalHeaders(package)) {
        if (IsMarkup(bench::EntryNameAt(package, offset))) {
            parts.emplace_back();
            bench::InflateEntryAt(package, offset, scratch, &parts.back());
        }
    }
    return parts;
}

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Deflates every part at `level`, each as a stream of its own; returns the
// total packed size.
uint64_t DeflateAll(const std::vector<std::string>& parts, int level,
                    std::vector<unsigned char>& out) {
    uint64_t packed = 0;
    for (const std::string& part : parts) {
        z_stream zs{};
        deflateInit2(&zs, level, Z_DEFLATED, -MAX_WBITS, kLibzipMemLevel, Z_DEFAULT_STRATEGY);
        out.resize(std::max<size_t>(out.size(), deflateBound(&zs, uLong(part.size()))));
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(part.data()));
        zs.avail_in = uInt(part.size());
        zs.next_out = out.data();
        zs.avail_out = uInt(out.size());
        deflate(&zs, Z_FINISH);
        packed += zs.total_out;
        deflateEnd(&zs);
    }
    return packed;
}

struct Timing {
    double median;
    double least;
    uint64_t packed;
};

Timing TimeLevel(const std::vector<std::string>& parts, int level, int rounds) {
    std::vector<double> times;
    std::vector<unsigned char> out;
    uint64_t packed = 0;
    for (int r = 0; r < rounds; ++r) {
        const double start = ThreadCpuSeconds();
        packed = DeflateAll(parts, level, out);
        times.push_back(ThreadCpuSeconds() - start);
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.front(), packed};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s PACKAGE [ROUNDS]\n", argv[0]);
        return 2;
    }
    const int rounds = argc == 3 ? std::max(1, std::atoi(argv[2])) : 5;
    const bench::PackageMap package(argv[1]);
    const std::vector<std::string> parts = InflateMarkup(package);
    uint64_t plain = 0;
    for (const std::string& part : parts) {
        plain += part.size();
    }
    if (plain == 0) {
        std::fprintf(stderr, "deflate-levels: %s: no markup found\n", argv[1]);
        return 1;
    }
    std::printf("%s: %zu markup parts, %.1f MB\n", argv[1], parts.size(), plain / 1e6);
    std::printf("%6s %9s %9s %8s %10s %6s %9s\n", "level", "CPU s", "(least)", "MB/s", "packed MB",
                "ratio", "vs lvl 9");
    std::vector<Timing> rows;
    for (int level = 1; level <= 9; ++level) {
        rows.push_back(TimeLevel(parts, level, rounds));
    }
    const double best = double(rows.back().packed);
    for (int level = 1; level <= 9; ++level) {
        const Timing& t = rows[size_t(level - 1)];
        std::printf("%6d %9.3f %9.3f %8.1f %10.3f %6.2f %+8.1f%%\n", level, t.median, t.least,
                    plain / 1e6 / t.median, t.packed / 1e6, double(plain) / double(t.packed),
                    100.0 * (double(t.packed) / best - 1));
    }
    return 0;
}
