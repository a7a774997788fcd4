// SalvageFixture.h -- a package on disk, a destination folder, and their checks (test support)
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "PackingList.h"
#include "ReadZip.h"
#include "ZipBytes.h"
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

    // The salvage record in the destination folder.
    std::string RecordText() const {
        return platform::ReadWholeFile(dest_ + ".plexarc-salvage").value_or("<no record>");
    }
    // How many lines of the record have this state.
    size_t RecordLines(const std::string& state) const {
        const std::string text = "\n" + RecordText();
        size_t lines = 0;
        for (size_t at = text.find("\n" + state + " "); at != std::string::npos;
             at = text.find("\n" + state + " ", at + 1)) {
            ++lines;
        }
        return lines;
    }
    // The record's line for a whole entry of this content ("%" not escaped:
    // for plain names).
    static std::string WholeLine(const std::string& name, const std::string& content) {
        char crc[9];
        std::snprintf(crc, sizeof crc, "%08x", unsigned(Crc(content)));
        const std::string size = std::to_string(content.size());
        return "whole " + size + "/" + size + " " + crc + " " + name + "\n";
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
