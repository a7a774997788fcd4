// RoundTrip_test.cpp -- every sound package of the corpus survives salvage and packing unchanged
#include <gtest/gtest.h>

#include "platform/testing/Corpus.h"
#include "testing/SalvageFixture.h"

namespace plexarc {
namespace {

class RoundTrip : public testing::SalvageFixture {};

TEST_F(RoundTrip, EveryCorpusPackageComesBackEntryForEntry) {
    const std::string corpus = platform::testing::CorpusDir(MENDORA_CORPUS_DIR);
    const std::vector<std::string> packages = platform::testing::SoundPackages(corpus);
    // With no packages the loop below would run zero times and the test would pass having checked
    // nothing, so it reports a skip.
    if (packages.empty()) {
        GTEST_SKIP() << "no corpus at " << corpus << " (set MENDORA_CORPUS_DIR)";
    }
    for (const std::string& package : packages) {
        SCOPED_TRACE(package);
        platform::testing::ScratchFolder work;
        const std::string dest = work / "w/";
        ASSERT_TRUE(platform::MakeFolder(dest));
        ASSERT_TRUE(SalvageFile(package, dest));
        const std::string output = work / "out.zip";
        // The call names only the output, so what gets packed rests on the salvage just before it.
        ASSERT_TRUE(icompress(output.c_str()));
        const auto original = testing::ReadZip(package);
        const auto repacked = testing::ReadZip(output);
        // Equal counts make indexing both lists by `i` valid below; entries are paired by
        // position, so a changed order fails too.
        ASSERT_EQ(repacked.size(), original.size());
        for (size_t i = 0; i < original.size(); ++i) {
            ASSERT_EQ(repacked[i].name, original[i].name) << "entry " << i;
            // Compared inside ASSERT_TRUE so that a mismatch prints the entry's name, not its
            // whole contents.
            ASSERT_TRUE(repacked[i].data == original[i].data)
                << "entry " << i << ": " << original[i].name;
        }
    }
    // Reached only when every package matched, since a failed ASSERT returns from the test.
    std::cout << "round trip: " << packages.size() << " packages\n";
}

}  // namespace
}  // namespace plexarc
