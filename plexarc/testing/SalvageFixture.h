// SalvageFixture.h -- a package on disk, a destination folder, and their checks (test support)
#pragma once

#include <sys/stat.h>
#include <zip.h>

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "PackingList.h"
#include "plexarc/plexarc.h"
#include "platform/Files.h"
#include "platform/Utf16.h"
#include "platform/testing/ScratchFolder.h"

namespace plexarc::testing {

struct ZipEntry {
    std::string name;
    std::string data;
    bool operator==(const ZipEntry&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const ZipEntry& e) {
    return os << e.name << " (" << e.data.size() << " bytes)";
}

// Every entry of a ZIP file as libzip reads it through its central directory.
inline std::vector<ZipEntry> ReadZip(const std::string& path) {
    std::vector<ZipEntry> entries;
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (archive == nullptr) {
        ADD_FAILURE() << "libzip cannot open " << path << " (error " << error << ")";
        return entries;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(archive, zip_uint64_t(i), ZIP_FL_ENC_RAW, &st);
        std::string data(st.size, '\0');
        if (zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0)) {
            const zip_int64_t got = zip_fread(file, data.data(), st.size);
            EXPECT_EQ(got, zip_int64_t(st.size)) << st.name;
            zip_fclose(file);
        } else {
            ADD_FAILURE() << "cannot read " << st.name << " in " << path;
        }
        entries.push_back({st.name, std::move(data)});
    }
    zip_close(archive);
    return entries;
}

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
        return decompress(platform::Utf8ToUtf16(source).c_str(), platform::Utf8ToUtf16(dest).c_str());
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
