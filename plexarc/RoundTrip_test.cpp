// RoundTrip_test.cpp -- every sound package of the corpus survives salvage and packing unchanged
#include <dirent.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include "testing/SalvageFixture.h"

namespace plexarc {
namespace {

std::string CorpusDir() {
    const char* env = std::getenv("MENDORA_CORPUS_DIR");
    return env != nullptr ? env : MENDORA_CORPUS_DIR;
}

// The sound packages: every file of the corpus's format folders (the damaged
// ones live in broken/).
std::vector<std::string> SoundPackages() {
    std::vector<std::string> files;
    for (const char* folder : {"pptx", "docx", "xlsx"}) {
        const std::string dir = CorpusDir() + "/" + folder;
        if (DIR* d = ::opendir(dir.c_str())) {
            while (const dirent* e = ::readdir(d)) {
                if (e->d_name[0] != '.') files.push_back(dir + "/" + e->d_name);
            }
            ::closedir(d);
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

class RoundTrip : public testing::SalvageFixture {};

TEST_F(RoundTrip, EveryCorpusPackageComesBackEntryForEntry) {
    const std::vector<std::string> packages = SoundPackages();
    if (packages.empty()) {
        GTEST_SKIP() << "no corpus at " << CorpusDir() << " (set MENDORA_CORPUS_DIR)";
    }
    for (const std::string& package : packages) {
        SCOPED_TRACE(package);
        platform::testing::ScratchFolder work;
        const std::string dest = work / "w/";
        ASSERT_TRUE(platform::MakeFolder(dest));
        ASSERT_TRUE(SalvageFile(package, dest));
        const std::string output = work / "out.zip";
        ASSERT_TRUE(icompress(output.c_str()));
        const auto original = testing::ReadZip(package);
        const auto repacked = testing::ReadZip(output);
        ASSERT_EQ(repacked.size(), original.size());
        for (size_t i = 0; i < original.size(); ++i) {
            ASSERT_EQ(repacked[i].name, original[i].name) << "entry " << i;
            ASSERT_TRUE(repacked[i].data == original[i].data) << "entry " << i << ": " << original[i].name;
        }
    }
    std::cout << "round trip: " << packages.size() << " packages\n";
}

}  // namespace
}  // namespace plexarc
