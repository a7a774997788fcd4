// plexarc-salvage.cpp -- salvage a package with the library, pack it again, and say what was found
//
//   plexarc-salvage [PACKAGE [OUTPUT]]
//
// With no PACKAGE, the bundled damaged sample is used. OUTPUT defaults to
// PACKAGE's name with ".salvaged" before its extension, in the current folder.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/FolderList.h"
#include "platform/PrivateTemp.h"
#include "platform/RemoveTree.h"
#include "platform/Text.h"
#include "platform/Utf16.h"
#include "plexarc/plexarc.h"

#ifndef PLEXARC_SAMPLE
#define PLEXARC_SAMPLE ""
#endif

namespace {

struct Found {
    std::string name;
    long long size;  // -1 for a folder
};

void Walk(const std::string& root, const std::string& prefix, std::vector<Found>* found) {
    const auto names = platform::ListFolder(root + prefix);
    if (!names) {
        return;
    }
    for (const std::string& n : *names) {
        struct stat st {};
        const std::string rel = prefix + n;
        if (::lstat((root + rel).c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            found->push_back({rel + "/", -1});
            Walk(root, rel + "/", found);
        } else {
            found->push_back({rel, (long long)st.st_size});
        }
    }
}

std::string DefaultOutput(const std::string& package) {
    std::string base(platform::FileNameOf(package));
    const size_t dot = base.find_last_of('.');
    return dot == std::string::npos ? base + ".salvaged"
                                    : base.substr(0, dot) + ".salvaged" + base.substr(dot);
}

}  // namespace

int main(int argc, char** argv) {
    // At the file size limit a write then fails with EFBIG, which is reported.
    std::signal(SIGXFSZ, SIG_IGN);
    if (argc > 3 ||
        (argc > 1 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help"))) {
        std::fprintf(stderr, "usage: %s [PACKAGE [OUTPUT]]\n", argv[0]);
        return argc > 3 ? 2 : 0;
    }
    const std::string package = argc > 1 ? argv[1] : PLEXARC_SAMPLE;
    const std::string output = argc > 2 ? argv[2] : DefaultOutput(package);
    std::string err;
    const auto temp = platform::PrivateTempFolder(&err);
    if (!temp) {
        std::fprintf(stderr, "plexarc-salvage: %s\n", err.c_str());
        return 1;
    }
    // The package goes one level down, so that the library's salvage record
    // (written beside the folder it fills) is removed with the rest.
    std::string root = *temp + "salvage-XXXXXX";
    if (::mkdtemp(root.data()) == nullptr) {
        std::perror("plexarc-salvage: mkdtemp");
        return 1;
    }
    const std::string work = root + "/package/";
    if (::mkdir(work.c_str(), 0700) != 0) {
        std::perror("plexarc-salvage: mkdir");
        platform::RemoveTree(root);
        return 1;
    }
    if (!decompress(platform::Utf8ToUtf16(package).c_str(), platform::Utf8ToUtf16(work).c_str())) {
        const int error = errno;
        // A source that opens failed because writing into the folder ran out of room.
        const bool opens = platform::OpenRegularFile(package).IsOpen();
        if (opens) {
            std::fprintf(stderr, "plexarc-salvage: %s: cannot salvage into %s: %s\n",
                         package.c_str(), work.c_str(), std::strerror(error));
        } else {
            std::fprintf(stderr, "plexarc-salvage: %s: cannot open: %s\n", package.c_str(),
                         std::strerror(error));
        }
        platform::RemoveTree(root);
        return opens ? 1 : 2;
    }
    std::vector<Found> found;
    Walk(work, "", &found);
    if (found.empty()) {
        // Packing an empty list would leave no file at all where OUTPUT was.
        std::fprintf(stderr,
                     "plexarc-salvage: %s: no entries found (not a ZIP package, or damaged beyond "
                     "repair); %s left as it was\n",
                     package.c_str(), output.c_str());
        platform::RemoveTree(root);
        return 1;
    }
    std::printf("%s: salvaged into %zu files and folders\n", package.c_str(), found.size());
    for (const Found& f : found) {
        if (f.size < 0) {
            std::printf("  %-60s folder\n", f.name.c_str());
        } else {
            std::printf("  %-60s %lld bytes\n", f.name.c_str(), f.size);
        }
    }
    errno = 0;
    const bool packed = icompress(output.c_str());
    const int reason = errno;  // the packer says only that it failed; the system call says why
    platform::RemoveTree(root);
    if (!packed) {
        std::fprintf(stderr, "plexarc-salvage: cannot write %s: %s\n", output.c_str(),
                     reason != 0 ? std::strerror(reason) : "the packer could not create it");
        return 1;
    }
    std::printf("packed again into %s\n", output.c_str());
    return 0;
}
