// salvage-phases.cpp -- time decompress() and icompress() apart, each with its own peak RSS
//
//   salvage-phases DAMAGED DESTDIR/ OUTPUT
//
// Prints one line: "phases DECOMPRESS_S DECOMPRESS_PEAK_KIB DECOMPRESS_CPU_S
// ICOMPRESS_S ICOMPRESS_PEAK_KIB ICOMPRESS_CPU_S". CPU is user + system of all
// threads, so the extraction worker counts. The peak of the second phase is
// measured from a reset of the kernel's high-water mark (clear_refs 5), so it
// is the largest resident size the process reached while icompress ran, not a
// leftover of decompress.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/Utf16.h"
#include "plexarc/plexarc.h"

namespace {

// VmHWM from /proc/self/status, in KiB; -1 when it cannot be read.
long PeakResidentKib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

// Linux 4.0+: writing 5 to clear_refs sets the high-water mark to the current RSS.
bool ResetPeakResident() {
    const int fd = ::open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool done = ::write(fd, "5", 1) == 1;
    ::close(fd);
    return done;
}

// User + system CPU seconds of the whole process so far.
double CpuSeconds() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return double(t.tv_sec) + double(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 || !std::string(argv[2]).ends_with('/')) {
        std::fprintf(stderr, "usage: %s DAMAGED DESTDIR/ OUTPUT\n", argv[0]);
        return 2;
    }
    const std::u16string source = platform::Utf8ToUtf16(argv[1]);
    const std::u16string dest = platform::Utf8ToUtf16(argv[2]);

    const double cpuAtStart = CpuSeconds();
    auto start = std::chrono::steady_clock::now();
    const bool salvaged = decompress(source.c_str(), dest.c_str());
    const double decompressSeconds = SecondsSince(start);
    const double cpuAfterDecompress = CpuSeconds();
    const long decompressPeak = PeakResidentKib();

    if (!ResetPeakResident()) {
        std::fprintf(
            stderr,
            "salvage-phases: cannot reset the peak RSS; icompress's peak includes decompress's\n");
    }
    start = std::chrono::steady_clock::now();
    const bool packed = icompress(argv[3]);
    const double icompressSeconds = SecondsSince(start);
    const long icompressPeak = PeakResidentKib();
    const double cpuAfterIcompress = CpuSeconds();

    std::printf("phases %.4f %ld %.3f %.4f %ld %.3f\n", decompressSeconds, decompressPeak,
                cpuAfterDecompress - cpuAtStart, icompressSeconds, icompressPeak,
                cpuAfterIcompress - cpuAfterDecompress);
    return salvaged && packed ? 0 : 1;
}
