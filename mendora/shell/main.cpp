// main.cpp -- the desktop program mendora: `mendora [FILE]`
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "StartUp.h"
#include "engine/App.h"
#include "platform/VersionTable.h"

namespace {

constexpr char kUsage[] =
    "usage: mendora [FILE]\n"
    "Repair a damaged PowerPoint presentation in a window; FILE fills in the path.\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

// The file as an absolute path: the running instance that may get it has another folder.
std::string AbsolutePath(const char* path) {
    if (char* resolved = ::realpath(path, nullptr)) {
        std::string absolute = resolved;
        std::free(resolved);
        return absolute;
    }
    return path;  // a file that is not there: the page says so when Recover is pressed
}

}  // namespace

int main(int argc, char** argv) {
    // Packing writes on the worker thread: at the file size limit a write must
    // fail with EFBIG, which the method reports, instead of the signal ending
    // the program with the user's work.
    std::signal(SIGXFSZ, SIG_IGN);
    if (argc > 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::string file;
    if (argc == 2) {
        if (std::strcmp(argv[1], "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[1], "--version") == 0) {
            std::printf("mendora %s\n", platform::kFileVersion);
            return 0;
        }
        file = AbsolutePath(argv[1]);
    }
    return mendora::shell::StartUp(file, [] { return engine::Run(); });
}
