// SalvageFixture.h -- a package on disk, a destination folder, and their checks (test support)
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

#include "PackingList.h"
#include "ReadZip.h"
#include "platform/Files.h"
#include "platform/Utf16.h"
#include "platform/testing/ScratchFolder.h"
#include "plexarc/plexarc.h"

namespace plexarc::testing {

class SalvageFixture : public ::testing::Test {
protected:
    void SetUp() override {
        dest_ = scratch_ / "out/";
        ASSERT_TRUE(platform::MakeFolder(dest_));
        source_ = scratch_ / "source.pptx";
    }

    bool Salvage(const std::string& bytes) {
        EXPECT_TRUE(platform::WriteWholeFile(source_, bytes));
        return SalvageFile(source_, dest_);
    }
    static bool SalvageFile(const std::string& source, const std::string& dest) {
        return decompress(platform::Utf8ToUtf16(source).c_str(),
                          platform::Utf8ToUtf16(dest).c_str());
    }

    // The packing list's names, and whether each path is dest + name.
    std::vector<std::string> Listed() const {
        const PackingList& list = ThePackingList();
        std::vector<std::string> names;
        for (size_t i = 0; i < list.Size(); ++i) {
            names.push_back(platform::Utf16ToUtf8(list.entryNames[i]));
            EXPECT_EQ(platform::Utf16ToUtf8(list.entryPaths[i]), dest_ + names.back());
        }
        return names;
    }

    std::string Extracted(const std::string& name) const {
        return platform::ReadWholeFile(dest_ + name).value_or("<missing>");
    }
    bool IsFolder(const std::string& name) const { return platform::IsFolder(dest_ + name); }
    bool IsFile(const std::string& name) const { return platform::IsRegularFile(dest_ + name); }

    platform::testing::ScratchFolder scratch_;
    std::string dest_;
    std::string source_;
};

}  // namespace plexarc::testing
