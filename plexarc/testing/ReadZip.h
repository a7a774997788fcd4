// ReadZip.h -- every entry of a ZIP file, as libzip reads it (test support)
#pragma once

#include <gtest/gtest.h>
#include <zip.h>

#include <ostream>
#include <string>
#include <vector>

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

}  // namespace plexarc::testing
