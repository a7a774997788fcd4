// FuzzSalvage.cpp -- libFuzzer target: salvage each input into a fresh folder and pack it again
//
// Each process works in one scratch folder of its own, under $TMPDIR (or /tmp):
//
//     <scratch>/input.pptx        the input bytes
//     <scratch>/up/up/up/dest/    the destination handed to decompress()
//     <scratch>/out.pptx          the package icompress() writes
//
// The destination sits three folders deep so that an entry climbing out of it
// by a few ".." still lands inside the scratch folder, where the walk after
// each run sees it. The walk also removes everything (links are removed, never
// followed), so every input starts from an empty destination.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "PackingList.h"
#include "platform/Files.h"
#include "platform/FolderList.h"
#include "platform/Utf16.h"
#include "plexarc/plexarc.h"

namespace {

std::string scratch;  // no trailing separator

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "FuzzSalvage: %s\n", what.c_str());
    std::abort();
}

void MakeDestination() {
    std::string path = scratch;
    for (const char* part : {"/up", "/up", "/up", "/dest"}) {
        path += part;
        if (!platform::MakeFolder(path)) {
            Fail("cannot create " + path);
        }
    }
}

// What may stand `depth` folders below the scratch folder: the harness's own
// files and folders above the destination, anything inside it.
bool Expected(size_t depth, const std::string& name) {
    switch (depth) {
        case 0:
            return name == "input.pptx" || name == "out.pptx" || name == "up";
        case 1:
        case 2:
            return name == "up";
        case 3:
            return name == "dest";
        default:
            return true;
    }
}

std::string PathOf(const std::vector<std::string>& descended, const std::string& name) {
    std::string path = scratch;
    for (const std::string& folder : descended) {
        path += "/" + folder;
    }
    return path + "/" + name;
}

// The names in the folder open as `folderFd`, without "." and "..".
std::vector<std::string> List(int folderFd) {
    auto names = platform::ListFolder(folderFd, platform::NameOrder::kAsListed);
    if (!names) {
        Fail("cannot list a folder of " + scratch);
    }
    return std::move(*names);
}

// Checks what the run left below the scratch folder and removes it. The walk
// goes down one folder at a time and back up through "..", holding two
// descriptors at most: a tree thousands of folders deep neither runs out of
// descriptors nor is walked again by full path for every folder, which would
// cost seconds per input (glibc's nftw does one or the other). A symbolic link
// anywhere is a fault, since the library writes files and folders only.
void CheckAndEmptyScratch() {
    platform::UniqueFd folder(::open(scratch.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::vector<std::string> descended;
    while (folder.IsOpen()) {
        std::string subfolder;
        for (const std::string& name : List(folder.Get())) {
            if (!Expected(descended.size(), name)) {
                Fail("written outside the destination: " + PathOf(descended, name));
            }
            struct stat st {};
            if (::fstatat(folder.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
                Fail("cannot stat " + PathOf(descended, name));
            }
            if (S_ISLNK(st.st_mode)) {
                Fail("symbolic link left at " + PathOf(descended, name));
            }
            if (S_ISDIR(st.st_mode)) {
                subfolder = name;
            } else if (::unlinkat(folder.Get(), name.c_str(), 0) != 0) {
                Fail("cannot remove " + PathOf(descended, name));
            }
        }
        if (!subfolder.empty()) {
            platform::UniqueFd child(::openat(folder.Get(), subfolder.c_str(),
                                              O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!child.IsOpen()) {
                Fail("cannot open " + PathOf(descended, subfolder));
            }
            descended.push_back(subfolder);
            folder = std::move(child);
            continue;
        }
        if (descended.empty()) {
            return;  // the scratch folder itself stays for the next input
        }
        // No link was followed on the way down, so ".." is the folder we came from.
        platform::UniqueFd parent(::openat(folder.Get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        const std::string emptied = descended.back();
        descended.pop_back();
        if (!parent.IsOpen() || ::unlinkat(parent.Get(), emptied.c_str(), AT_REMOVEDIR) != 0) {
            Fail("cannot remove " + PathOf(descended, emptied));
        }
        folder = std::move(parent);
    }
    Fail("cannot open " + scratch);
}

// The package icompress() wrote: libzip must open it, with its consistency
// checks, and it cannot hold more entries than were listed. With nothing listed
// no file may remain.
void CheckPackage(const std::string& output) {
    const size_t listed = plexarc::ThePackingList().Size();
    if (listed == 0) {
        if (platform::IsRegularFile(output)) {
            Fail("empty packing list, yet a package was left behind");
        }
        return;
    }
    int error = 0;
    zip_t* archive = zip_open(output.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (archive == nullptr) {
        Fail("libzip cannot open the packed output (error " + std::to_string(error) + ")");
    }
    const zip_int64_t packed = zip_get_num_entries(archive, 0);
    zip_discard(archive);
    if (packed < 0 || uint64_t(packed) > listed) {
        Fail(std::to_string(packed) + " entries packed from a list of " + std::to_string(listed));
    }
}

// Each run leaves the scratch folder empty; a run that failed leaves its files
// for a look.
void RemoveScratch() {
    ::rmdir(scratch.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/fuzz-salvage-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        Fail("mkdtemp failed for " + pattern);
    }
    scratch = pattern;
    std::atexit(RemoveScratch);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = scratch + "/input.pptx";
    const std::string dest = scratch + "/up/up/up/dest/";
    const std::string output = scratch + "/out.pptx";
    if (!platform::WriteWholeFile(input, std::string(reinterpret_cast<const char*>(data), size))) {
        Fail("cannot write " + input);
    }
    MakeDestination();

    // The source is a regular file, so only running out of memory may fail.
    if (!decompress(platform::Utf8ToUtf16(input).c_str(), platform::Utf8ToUtf16(dest).c_str())) {
        Fail("decompress returned false for a readable file");
    }
    // The disk is fine and the list names only what decompress() wrote (or the
    // two package parts, which then are folder entries), so packing must work.
    if (!icompress(output.c_str())) {
        Fail("icompress returned false");
    }
    CheckPackage(output);
    CheckAndEmptyScratch();
    // The list would live on until the next decompress(); libFuzzer takes memory
    // kept past a run for a possible leak and runs the input again to look.
    plexarc::ThePackingList() = plexarc::PackingList();
    return 0;
}
