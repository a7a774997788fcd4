// remove-workspace.cpp -- time the removal of a workspace of many files, for the benchmark
//
//   remove-workspace FOLDER FILES
//
// Fills FOLDER (which must not exist) with FILES small files laid out as a
// package's parts are (four per slide: ppt/slides/slideN.xml, its .rels in
// ppt/slides/_rels/, ppt/notesSlides/notesSlideN.xml, ppt/tags/tagN.xml),
// syncs, then empties it with DeleteFolderContents, the call the workspaces
// are removed with, and removes it. Prints the processor time (user, system)
// and the wall time of the removal alone, tab-separated, in seconds. Built
// against an older tree, the same file times that tree's removal.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "DeleteFolderContents.h"
#include "platform/Files.h"
#include "platform/Utf16.h"

namespace {

constexpr const char* kFolders[] = {"ppt/slides/", "ppt/slides/_rels/", "ppt/notesSlides/",
                                    "ppt/tags/"};

bool Fill(const std::string& root, long files) {
    for (const char* folder :
         {"", "ppt", "ppt/slides", "ppt/slides/_rels", "ppt/notesSlides", "ppt/tags"}) {
        if (::mkdir((root + folder).c_str(), 0700) != 0) {
            return false;
        }
    }
    const std::string body(600, 'x');
    for (long i = 0; i < files; ++i) {
        const std::string path =
            root + kFolders[i % 4] + "part" + std::to_string(i / 4 + 1) + ".xml";
        if (!platform::WriteWholeFile(path, body)) {
            return false;
        }
    }
    return true;
}

double Seconds(const timeval& t) {
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FOLDER FILES\n", argv[0]);
        return 2;
    }
    const std::string root = std::string(argv[1]) + "/";
    if (!Fill(root, std::atol(argv[2]))) {
        std::perror("remove-workspace: cannot fill the folder");
        return 1;
    }
    ::sync();
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    mendora::DeleteFolderContents(platform::Utf8ToUtf16(root));
    const bool removed = ::rmdir(argv[1]) == 0;
    const auto end = std::chrono::steady_clock::now();
    ::getrusage(RUSAGE_SELF, &after);
    std::printf("%.3f\t%.3f\t%.3f\n", Seconds(after.ru_utime) - Seconds(before.ru_utime),
                Seconds(after.ru_stime) - Seconds(before.ru_stime),
                std::chrono::duration<double>(end - start).count());
    return removed ? 0 : 1;
}
