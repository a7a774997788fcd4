// Exports.cpp -- the library's two exports; nothing thrown crosses them
#include <cerrno>

#include "CSalvageJob.h"
#include "PackPackage.h"
#include "PackingList.h"
#include "plexarc/plexarc.h"

extern "C" bool decompress(const char16_t* sourcePath, const char16_t* destDir) {
    if (sourcePath == nullptr || destDir == nullptr) {
        errno = EINVAL;
        return false;
    }
    int error = ENOMEM;  // what an exception here can only mean
    try {
        plexarc::CSalvageJob job(sourcePath, destDir);
        if (job.Run()) {
            return true;
        }
        error = job.error;
    } catch (...) {
    }
    // Set last: releasing the job closes files, which may touch errno.
    errno = error;
    return false;
}

extern "C" bool icompress(const char* path) {
    if (path == nullptr) {
        return false;
    }
    try {
        return plexarc::PackPackage(path, plexarc::ThePackingList());
    } catch (...) {
        return false;
    }
}
