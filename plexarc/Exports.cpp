// Exports.cpp -- the library's two exports; nothing thrown crosses them
#include "plexarc/plexarc.h"

#include "CSalvageJob.h"
#include "PackPackage.h"
#include "PackingList.h"

extern "C" bool decompress(const char16_t* sourcePath, const char16_t* destDir) {
    if (sourcePath == nullptr || destDir == nullptr) {
        return false;
    }
    try {
        plexarc::CSalvageJob job(sourcePath, destDir);
        return job.Run();
    } catch (...) {
        return false;
    }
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
