// CarriedEntry_test.cpp -- a proven entry's stream is copied only while its file is as salvaged
#include "CarriedEntry.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <functional>

#include "testing/SalvageFixture.h"

namespace plexarc {
namespace {

using testing::Deflate;
using testing::ZipBytes;

std::string Slide(int n) {
    std::string s = "<p:sld>";
    for (int i = 0; i < 400; ++i) {
        s += "<a:t>slide " + std::to_string(n) + " line " + std::to_string(i) + "</a:t>";
    }
    return s + "</p:sld>";
}

// The compressed bytes of the entry named `name`, as they stand in the archive.
std::string RawEntry(const std::string& path, const std::string& name) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (archive == nullptr) {
        return "<no archive>";
    }
    std::string data = "<no entry>";
    zip_stat_t st;
    if (zip_stat(archive, name.c_str(), 0, &st) == 0) {
        data.assign(st.comp_size, '\0');
        if (zip_file_t* file = zip_fopen(archive, name.c_str(), ZIP_FL_COMPRESSED)) {
            zip_fread(file, data.data(), st.comp_size);
            zip_fclose(file);
        }
    }
    zip_close(archive);
    return data;
}

class CarriedEntryTest : public testing::SalvageFixture {};

// The source stores its slides in stored deflate blocks (level 0), which the
// packer's own deflate never gives for markup: a packed entry whose bytes are
// the source's was carried, any other was deflated anew.
TEST_F(CarriedEntryTest, StreamIsCarriedOnlyWhileFileAndSourceAreAsSalvaged) {
    const std::string one = Slide(1);
    const std::string two = Slide(2);
    std::string changed = one;
    changed[10] = 'X';  // same size, other bytes
    const std::string package = ZipBytes()
                                    .File("ppt/slides/slide1.xml", one)
                                    .Data(Deflate(one, 0))
                                    .File("ppt/slides/slide2.xml", two)
                                    .Data(Deflate(two, 0))
                                    .Bytes();
    struct Case {
        const char* what;
        std::function<void(const std::string& dest, const std::string& source)> change;
        std::string expected;  // slide1.xml in the packed copy
        bool carried;
    };
    const Case cases[] = {
        {"untouched", [](const std::string&, const std::string&) {}, one, true},
        {"rewritten in place, same size",
         [&](const std::string& dest, const std::string&) {
             const platform::UniqueFd fd(
                 ::open((dest + "ppt/slides/slide1.xml").c_str(), O_WRONLY | O_TRUNC));
             ASSERT_TRUE(platform::WriteAll(fd.Get(), changed.data(), changed.size()));
         },
         changed, false},
        {"replaced by another file of the same bytes",
         [&](const std::string& dest, const std::string&) {
             ASSERT_TRUE(platform::WriteWholeFile(dest + "new", one));
             ASSERT_EQ(::rename((dest + "new").c_str(), (dest + "ppt/slides/slide1.xml").c_str()),
                       0);
         },
         one, false},
        {"the source changed after the salvage",
         [&](const std::string&, const std::string& source) {
             ASSERT_TRUE(platform::WriteWholeFile(source, package + "tail"));
         },
         one, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Salvage(package));
        c.change(dest_, source_);
        const std::string output = scratch_ / "out.zip";
        ASSERT_TRUE(icompress(output.c_str()));
        const auto entries = testing::ReadZip(output);
        ASSERT_GE(entries.size(), 2u);
        EXPECT_TRUE(entries[0].data == c.expected);
        EXPECT_TRUE(entries[1].data == two);
        EXPECT_EQ(RawEntry(output, "ppt/slides/slide1.xml") == Deflate(one, 0), c.carried);
        ::unlink(output.c_str());
    }
}

// Two entries of one name: the file holds the later one, and the name is
// packed once, from the file, whatever the earlier entry's stream was.
TEST_F(CarriedEntryTest, LaterEntryOfTheSameNameIsWhatIsPacked) {
    const std::string first = Slide(1);
    const std::string second = Slide(2);
    ASSERT_TRUE(Salvage(ZipBytes()
                            .File("ppt/slides/slide1.xml", first)
                            .Data(Deflate(first, 0))
                            .File("ppt/slides/slide1.xml", second)
                            .Stored()
                            .Bytes()));
    const std::string output = scratch_ / "out.zip";
    ASSERT_TRUE(icompress(output.c_str()));
    const auto entries = testing::ReadZip(output);
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries[0].name, "ppt/slides/slide1.xml");
    EXPECT_TRUE(entries[0].data == second);
}

}  // namespace
}  // namespace plexarc
