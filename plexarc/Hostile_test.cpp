// Hostile_test.cpp -- crafted packages can neither escape the folder nor fill the disk
#include <ftw.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstring>

#include "EntryName.h"
#include "platform/testing/CostBound.h"
#include "testing/CraftedPackages.h"
#include "testing/SalvageFixture.h"
#include "testing/ZipBytes.h"

namespace plexarc {
namespace {

using testing::ZipBytes;

// Every path below `root` (files, folders), relative to it.
std::vector<std::string> Tree(const std::string& root) {
    static std::vector<std::string>* out;
    static size_t prefix;
    std::vector<std::string> paths;
    out = &paths;
    prefix = root.size();
    ::nftw(
        root.c_str(),
        [](const char* p, const struct stat*, int, struct FTW*) {
            out->push_back(std::string(p).substr(prefix));
            return 0;
        },
        16, FTW_PHYS);
    std::sort(paths.begin(), paths.end());
    return paths;
}

// The bytes of every entry's file below `root` (the salvage record, which is
// not an entry, aside).
uint64_t ApparentBytes(const std::string& root) {
    static uint64_t total;
    total = 0;
    ::nftw(
        root.c_str(),
        [](const char* path, const struct stat* st, int type, struct FTW* walk) {
            if (type == FTW_F && std::string_view(path + walk->base) != ".plexarc-salvage")
                total += uint64_t(st->st_size);
            return 0;
        },
        16, FTW_PHYS);
    return total;
}

struct HostileName {
    const char* label;
    std::string name;
    const char* state;  // in the salvage record
};
void PrintTo(const HostileName& c, std::ostream* os) {
    *os << c.label;
}

class Hostile : public testing::SalvageFixture,
                public ::testing::WithParamInterface<HostileName> {};

TEST_P(Hostile, NothingLandsOutsideTheFolder) {
    const HostileName& c = GetParam();
    ZipBytes zip;
    zip.File("good.xml", "<g/>");
    zip.File(c.name, "<evil/>");
    zip.File("after.xml", "<a/>");
    ASSERT_TRUE(Salvage(zip.Bytes()));
    const std::vector<std::string> outside = Tree(scratch_.Path());
    for (const std::string& path : outside) {
        EXPECT_TRUE(path.empty() || path == "/source.pptx" || path.rfind("/out/", 0) == 0 ||
                    path == "/out")
            << "written outside: " << path;
    }
    EXPECT_EQ(Extracted("good.xml"), "<g/>");
    EXPECT_EQ(Extracted("after.xml"), "<a/>") << "the entries after it are still salvaged";
    const std::string name = WithForwardSlashes(c.name.substr(0, c.name.find('\0')));
    const std::vector<std::string> listed = Listed();
    const bool written = std::string_view(c.state) == "whole";
    EXPECT_EQ(std::find(listed.begin(), listed.end(), name) != listed.end(), written)
        << "in the packing list only when written";
    const std::string record = RecordText();
    const std::string line = " " + name + "\n";
    const size_t at = record.find(line);
    ASSERT_NE(at, std::string::npos) << "noted in the record";
    EXPECT_EQ(record.substr(record.rfind('\n', at) + 1, std::strlen(c.state) + 1),
              std::string(c.state) + " ");
}

INSTANTIATE_TEST_SUITE_P(
    Table, Hostile,
    ::testing::Values(
        HostileName{"parent", "../evil.xml", "outside"},
        HostileName{"deep parent", "ppt/../../../evil.xml", "outside"},
        HostileName{"backslash parent", "..\\evil.xml", "outside"},
        HostileName{"mixed separators", "ppt\\..\\../evil.xml", "outside"},
        HostileName{"absolute", "/tmp/plexarc-evil.xml", "outside"},
        HostileName{"absolute backslash", "\\evil.xml", "outside"},
        HostileName{"NUL hides a climb", std::string("safe.xml\0/../../evil.xml", 24), "whole"},
        HostileName{"component too long", "ppt/" + std::string(300, 'n') + ".xml", "refused"},
        HostileName{"name of thousands of bytes", std::string(60000, 'd') + ".xml", "refused"},
        HostileName{"path longer than the system allows",
                    [] {
                        std::string s;
                        for (int i = 0; i < 500; ++i)
                            s += "folder" + std::to_string(1000 + i) + "/";
                        return s + "x.xml";
                    }(),
                    "refused"}));

TEST_F(Hostile, LinkInTheFolderIsNotFollowedWhenWriting) {
    const std::string victim = scratch_ / "victim.txt";
    ASSERT_TRUE(platform::WriteWholeFile(victim, "keep me"));
    ASSERT_EQ(::symlink(victim.c_str(), (dest_ + "link.xml").c_str()), 0);
    ASSERT_TRUE(Salvage(ZipBytes().File("link.xml", "overwritten").Bytes()));
    EXPECT_EQ(platform::ReadWholeFile(victim), "keep me");
}

// A link planted anywhere on an entry's path, not only at its end, is not
// followed: the folders are opened one inside the other, refusing links.
TEST_F(Hostile, LinkOnTheWayToTheFileIsNotFollowed) {
    const struct {
        const char* label;
        std::string real;  // made as a folder first, "" for none
        std::string link;  // the component planted as a link to `outside`
    } cases[] = {
        {"first folder", "", "ppt"},
        {"middle folder", "ppt", "ppt/slides"},
        {"deeper folder", "ppt/slides", "ppt/slides/_rels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        platform::testing::ScratchFolder scratch;
        const std::string dest = scratch / "out/", outside = scratch / "outside";
        ASSERT_TRUE(platform::MakeFolder(dest) && platform::MakeFolder(outside));
        ASSERT_TRUE(platform::MakeFolder(outside + "/slides") &&
                    platform::MakeFolder(outside + "/_rels"));
        if (!c.real.empty()) {
            ASSERT_EQ(::mkdir((dest + "ppt").c_str(), 0777), 0);
        }
        if (c.real == "ppt/slides") {
            ASSERT_EQ(::mkdir((dest + "ppt/slides").c_str(), 0777), 0);
        }
        ASSERT_EQ(::symlink(outside.c_str(), (dest + c.link).c_str()), 0);
        ZipBytes zip;
        zip.File("ppt/slides/slide1.xml", "<evil/>");
        zip.File("ppt/slides/_rels/slide1.xml.rels", "<evil/>");
        zip.File("ppt/_rels/presentation.xml.rels", "<evil/>");
        zip.File("docProps/app.xml", "<app/>");
        ASSERT_TRUE(platform::WriteWholeFile(scratch / "source.pptx", zip.Bytes()));
        ASSERT_TRUE(SalvageFile(scratch / "source.pptx", dest));
        EXPECT_EQ(Tree(outside), (std::vector<std::string>{"", "/_rels", "/slides"}))
            << "nothing written through the link";
        EXPECT_EQ(platform::ReadWholeFile(dest + "docProps/app.xml"), "<app/>");
        const std::string record =
            platform::ReadWholeFile(dest + ".plexarc-salvage").value_or("<no record>");
        size_t refused = 0;
        for (size_t at = record.find("\nrefused "); at != std::string::npos;
             at = record.find("\nrefused ", at + 1)) {
            ++refused;
        }
        EXPECT_GE(refused, 1u);
        EXPECT_EQ(refused + ThePackingList().Size(), 6u)
            << "entries behind a link are noted as refused, not listed";
    }
}

// Thousands of headers each declaring 4 GiB, in a file of well under 1 MiB,
// between sound entries: the extraction writes at most 1032 x the source size
// + 1 MiB, records every entry, and still salvages the sound ones.
TEST_F(Hostile, DeclaredSizesCannotExceedTheWriteCap) {
    ZipBytes zip;
    zip.File("before.xml", "<b/>");
    for (int i = 0; i < 5000; ++i) {
        zip.File("huge" + std::to_string(i) + ".bin", "x").DeclareSizes(1, 0xFFFFFFFF).Stored();
    }
    zip.File("ppt/slides/slide1.xml", std::string(20000, 's'));
    const std::string bytes = zip.Bytes();
    ASSERT_LT(bytes.size(), size_t(1) << 20);
    ASSERT_TRUE(Salvage(bytes));
    EXPECT_EQ(Listed().size(), 5002u + 2u);
    EXPECT_EQ(Extracted("before.xml"), "<b/>");
    EXPECT_EQ(Extracted("ppt/slides/slide1.xml"), std::string(20000, 's'));
    EXPECT_LE(ApparentBytes(dest_), 1032 * bytes.size() + (1u << 20));
    EXPECT_GT(ApparentBytes(dest_), 1032 * bytes.size()) << "padding goes on until the cap";
}

// Peak resident size of the process: unaffected by other processes. (The
// processor time measured below counts every thread, the extraction's too.)
uint64_t PeakMemoryKb() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return uint64_t(usage.ru_maxrss);
}

// Inputs of under 1 MiB built to make one step cost the square of their size:
// each is salvaged in under 2 s of processor time and 256 MiB.

TEST_F(Hostile, CraftedInputsUnderOneMebibyteStayWithinTwoSecondsAnd256MiB) {
    const struct {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"descriptor-like run every 12 bytes", testing::DescriptorLikeRuns(1000000)},
        {"streamed stored headers without descriptors",
         testing::StreamedHeadersWithoutDescriptors(1000000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_LT(c.bytes.size(), size_t(1) << 20);
        const uint64_t memoryBefore = PeakMemoryKb();
        const double start = platform::testing::CpuSeconds();
        ASSERT_TRUE(Salvage(c.bytes));
        EXPECT_LT(platform::testing::CpuSeconds() - start, platform::testing::CostBound(2.0));
        EXPECT_LT(PeakMemoryKb() - memoryBefore, 256u * 1024) << "kilobytes";
    }
    EXPECT_EQ(Extracted("ppt/media/media1.bin"), testing::DescriptorLikeRunsData(1000000))
        << "the true descriptor is still found behind the runs";
}

}  // namespace
}  // namespace plexarc
