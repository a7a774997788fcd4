// salvage-only.cpp -- run decompress() alone on a package, for the benchmark
//
//   salvage-only DAMAGED DESTDIR/
//
// DESTDIR must exist, be empty and end with "/". Exit status 0 when decompress
// returned true. Nothing else is done, so the process's time and peak RSS are
// those of decompress (plus process start).
#include <cstdio>
#include <string>

#include "platform/Utf16.h"
#include "plexarc/plexarc.h"

int main(int argc, char** argv) {
    if (argc != 3 || !std::string(argv[2]).ends_with('/')) {
        std::fprintf(stderr, "usage: %s DAMAGED DESTDIR/\n", argv[0]);
        return 2;
    }
    const std::u16string source = platform::Utf8ToUtf16(argv[1]);
    const std::u16string dest = platform::Utf8ToUtf16(argv[2]);
    return decompress(source.c_str(), dest.c_str()) ? 0 : 1;
}
