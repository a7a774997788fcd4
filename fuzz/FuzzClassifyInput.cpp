// FuzzClassifyInput.cpp -- libFuzzer target: classify each input, read from a file in memory
//
// The input is written to an anonymous in-memory file, then classified as an
// input file would be. What must hold: it returns, quickly, with one of the
// kinds, and a compound file is never taken for a ZIP package or the reverse.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ClassifyInput.h"
#include "platform/Files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const platform::UniqueFd fd(::memfd_create("classify", 0));
    if (!fd.IsOpen() || !platform::WriteAll(fd.Get(), data, size)) {
        std::abort();
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd.Get());
    const mendora::InputKind kind = mendora::ClassifyInput(path);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const bool compound = bytes.starts_with("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
    const bool expected = size == 0  ? kind == mendora::InputKind::kEmpty
                          : compound ? kind == mendora::InputKind::kEncryptedPackage ||
                                           kind == mendora::InputKind::kOleCompoundFile
                          : bytes.find(std::string_view("PK\x03\x04", 4)) != std::string_view::npos
                              ? kind == mendora::InputKind::kZipLike
                              : kind == mendora::InputKind::kNoEntries;
    if (!expected) {
        std::fprintf(stderr, "FuzzClassifyInput: kind %d for %zu bytes\n", int(kind), size);
        std::abort();
    }
    return 0;
}
