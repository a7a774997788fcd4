// Corpus.h -- the sound packages of the shared sample corpus (test support)
#pragma once

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/FolderList.h"

namespace platform::testing {

// MENDORA_CORPUS_DIR when set, else the folder the build was told about.
inline std::string CorpusDir(const char* builtIn) {
    const char* env = std::getenv("MENDORA_CORPUS_DIR");
    return env != nullptr ? env : builtIn;
}

// Every file of the corpus's format folders, sorted; the damaged ones live in
// broken/ and are not listed. Empty when there is no corpus.
inline std::vector<std::string> SoundPackages(const std::string& corpus) {
    std::vector<std::string> files;
    for (const char* folder : {"pptx", "docx", "xlsx"}) {
        const std::string dir = corpus + "/" + folder;
        for (const std::string& name : ListFolder(dir).value_or(std::vector<std::string>{})) {
            if (name[0] != '.') {
                files.push_back(dir + "/" + name);
            }
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace platform::testing
