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

// A name as a terminal may show it: control characters (C0, DEL, C1) and bytes
// that are not UTF-8 are written as \xNN (C1 as \u00NN), so that a name can
// neither move the cursor nor change colours.
std::string Printable(const std::string& name) {
    const std::u16string units = platform::Utf8ToUtf16(name);
    std::string out;
    char escape[8];
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        if (unit >= 0xDC80 && unit <= 0xDCFF) {  // a byte that was not UTF-8
            std::snprintf(escape, sizeof escape, "\\x%02x", unsigned(unit - 0xDC00));
        } else if (unit < 0x20 || unit == 0x7F) {
            std::snprintf(escape, sizeof escape, "\\x%02x", unsigned(unit));
        } else if (unit >= 0x80 && unit <= 0x9F) {
            std::snprintf(escape, sizeof escape, "\\u%04x", unsigned(unit));
        } else {
            const bool pair = unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size();
            out += platform::Utf16ToUtf8(std::u16string_view(units).substr(i, pair ? 2 : 1));
            i += pair ? 1 : 0;
            continue;
        }
        out += escape;
    }
    return out;
}

void Walk(const std::string& root, const std::string& prefix, std::vector<Found>* found) {
    const auto names = platform::ListFolder(root + prefix);
    if (!names) {
        return;
    }
    for (const std::string& n : *names) {
        struct stat st {};
        const std::string rel = prefix + n;
        if (rel == ".plexarc-salvage") {
            continue;  // the library's record of the salvage, no entry
        }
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
    // The package goes one level down, in a folder of its own.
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
    std::printf("%s: salvaged into %zu files and folders\n", Printable(package).c_str(),
                found.size());
    for (const Found& f : found) {
        if (f.size < 0) {
            std::printf("  %-60s folder\n", Printable(f.name).c_str());
        } else {
            std::printf("  %-60s %lld bytes\n", Printable(f.name).c_str(), f.size);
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
