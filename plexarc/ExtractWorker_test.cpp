// ExtractWorker_test.cpp -- what lands on disk and in the packing list for each kind of entry
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>

#include "DestinationFolder.h"
#include "testing/SalvageFixture.h"
#include "testing/ZipBytes.h"

namespace plexarc {
namespace {

using testing::ZipBytes;
using V = std::vector<std::string>;

class Extract : public testing::SalvageFixture {};

std::string Slide(size_t n) {
    std::string s = "<p:sld>";
    for (size_t i = 0; s.size() < n; ++i)
        s += "<a:t>text " + std::to_string(i) + "</a:t>";
    return s.substr(0, n);
}

TEST_F(Extract, SoundPartsAreWrittenByteForByte) {
    const std::string media(70000, '\x89');
    ZipBytes zip;
    zip.File("[Content_Types].xml", "<Types/>").Stored();
    zip.Folder("_rels/");
    zip.File("_rels/.rels", "<Relationships/>");
    zip.File("ppt/slides/slide1.xml", Slide(100000));
    zip.File("ppt/media/image1.png", media).Stored();
    ASSERT_TRUE(Salvage(zip.Bytes()));
    EXPECT_EQ(Listed(), (V{"[Content_Types].xml", "_rels/", "_rels/.rels", "ppt/slides/slide1.xml",
                           "ppt/media/image1.png"}))
        << "both package-level parts present: nothing appended";
    EXPECT_EQ(Extracted("[Content_Types].xml"), "<Types/>");
    EXPECT_EQ(Extracted("_rels/.rels"), "<Relationships/>");
    EXPECT_EQ(Extracted("ppt/slides/slide1.xml"), Slide(100000));
    EXPECT_EQ(Extracted("ppt/media/image1.png"), media);
    EXPECT_TRUE(IsFolder("_rels/"));
}

// A sound deck as writers that use ZIP64 write it: sizes in the ZIP64 field of
// every local header, streamed with 8-byte sizes in the descriptors, or both.
// Every part comes back byte for byte, nothing of one entry lands in another,
// and every part is reported whole.
TEST_F(Extract, SoundZip64PackagesComeBackByteForByte) {
    const struct {
        const char* label;
        void (*shape)(ZipBytes&);
    } forms[] = {
        {"sizes in the ZIP64 field", [](ZipBytes& z) { z.Zip64(); }},
        {"streamed, sizes 0xFFFFFFFF and a ZIP64 field of zeros",
         [](ZipBytes& z) { z.Zip64().WithDescriptor(); }},
        {"streamed, 8-byte sizes in a signed descriptor",
         [](ZipBytes& z) { z.WithDescriptor(true, true); }},
        {"streamed, 8-byte sizes in an unsigned descriptor",
         [](ZipBytes& z) { z.WithDescriptor(false, true); }},
    };
    const std::string media = std::string(70000, '\x89') + "PK\3\4" + std::string(3000, 'm');
    const V names = {"[Content_Types].xml", "_rels/.rels", "ppt/media/image1.png",
                     "ppt/slides/slide1.xml", "ppt/presentation.xml"};
    const V contents = {"<Types/>", "<Relationships/>", media, Slide(100000), "<p:presentation/>"};
    for (const auto& form : forms) {
        SCOPED_TRACE(form.label);
        ZipBytes zip;
        for (size_t i = 0; i < names.size(); ++i) {
            zip.File(names[i], contents[i]);
            if (names[i].ends_with(".png")) {
                zip.Stored();
            }
            form.shape(zip);
        }
        ASSERT_TRUE(Salvage(zip.Bytes()));
        EXPECT_EQ(Listed(), names);
        std::string record = "plexarc-salvage 2\nend found\n";
        for (size_t i = 0; i < names.size(); ++i) {
            EXPECT_EQ(Extracted(names[i]), contents[i]) << names[i];
            record += WholeLine(names[i], contents[i]);
        }
        EXPECT_EQ(RecordText(), record) << "every part reported whole, with its writer's CRC";
    }
}

TEST_F(Extract, MissingPackagePartsAreListedButNotWritten) {
    ASSERT_TRUE(Salvage(ZipBytes().File("ppt/presentation.xml", "<p/>").Bytes()));
    EXPECT_EQ(Listed(), (V{"ppt/presentation.xml", "_rels/.rels", "[Content_Types].xml"}));
    EXPECT_FALSE(IsFile("_rels/.rels"));
    EXPECT_FALSE(IsFile("[Content_Types].xml"));
}

TEST_F(Extract, DamagedSizesGiveDecodedBytesThenZeros) {
    const std::string text = Slide(5000);
    ZipBytes zip;
    zip.File("short.xml", text).DeclareSizes(uint32_t(testing::Deflate(text).size()), 100);
    zip.File("long.xml", text).DeclareSizes(uint32_t(testing::Deflate(text).size()), 6000);
    zip.File("method12.xml", text).Method(12).DeclareSizes(50, 300).Data(std::string(50, 'z'));
    zip.File("stored-long.bin", "abc").Stored().DeclareSizes(3, 10);
    ASSERT_TRUE(Salvage(zip.Bytes()));
    EXPECT_EQ(Extracted("short.xml"), text.substr(0, 100));
    EXPECT_EQ(Extracted("long.xml"), text + std::string(1000, '\0'));
    EXPECT_EQ(Extracted("method12.xml"), std::string(300, '\0')) << "unknown method: zeros";
    EXPECT_EQ(Extracted("stored-long.bin"), std::string("abc") + std::string(7, '\0'));
}

TEST_F(Extract, FileCutInsideLastEntryKeepsItsDeclaredSize) {
    const std::string text = Slide(40000);
    const std::string whole = ZipBytes().File("a.xml", "<a/>").File("b.xml", text).Bytes();
    const std::string packed = testing::Deflate(text);
    ASSERT_TRUE(Salvage(whole.substr(0, whole.find(packed) + packed.size() / 2)));
    const std::string got = Extracted("b.xml");
    ASSERT_EQ(got.size(), text.size());
    const size_t decoded = got.find_first_of('\0');
    ASSERT_NE(decoded, std::string::npos);
    EXPECT_GT(decoded, 1000u);
    EXPECT_EQ(got.substr(0, decoded), text.substr(0, decoded));
    EXPECT_EQ(got.find_first_not_of('\0', decoded), std::string::npos) << "the rest is zeros";
}

TEST_F(Extract, StreamedEntriesAreFilesWithTheirData) {
    const std::string text = Slide(30000);
    const std::string binary = std::string("\0\1PK\3\4\2", 7) + std::string(5000, 'q');
    ZipBytes zip;
    zip.File("ppt/slides/slide1.xml", text).WithDescriptor();
    zip.File("ppt/media/a.bin", binary).Stored().WithDescriptor();
    zip.File("ppt/media/b.bin", "unsigned").Stored().WithDescriptor(false);
    zip.File("ppt/empty.xml", "").WithDescriptor();
    zip.File("ppt/last.xml", "<last/>").WithDescriptor();
    ASSERT_TRUE(Salvage(zip.Bytes()));
    EXPECT_EQ(Extracted("ppt/slides/slide1.xml"), text);
    EXPECT_EQ(Extracted("ppt/media/a.bin"), binary)
        << "a header inside stored data does not end it";
    EXPECT_EQ(Extracted("ppt/media/b.bin"), "unsigned");
    EXPECT_EQ(Extracted("ppt/empty.xml"), "");
    EXPECT_EQ(Extracted("ppt/last.xml"), "<last/>");
}

// An embedded workbook stored under a name that does not say so, with one byte
// of its own [Content_Types].xml changed: its CRC fails, but the host's next
// header right after its declared size proves where it ends. Its own headers
// and end record must neither replace the host's parts nor end the scan.
TEST_F(Extract, OneFlippedByteInAnEmbeddedPackageCostsNoHostPart) {
    ZipBytes inner;
    inner.File("[Content_Types].xml", "<Types>embedded workbook</Types>").Stored();
    inner.File("_rels/.rels", "<Relationships>embedded</Relationships>");
    inner.File("xl/workbook.xml", "<workbook/>");
    std::string embedded = inner.Bytes();
    embedded[embedded.find("embedded workbook")] ^= 0x01;
    ZipBytes zip;
    V host = {"[Content_Types].xml", "_rels/.rels", "ppt/presentation.xml",
              "ppt/embeddings/oleObject1.bin"};
    zip.File(host[0], "<Types>host</Types>");
    zip.File(host[1], "<Relationships>host</Relationships>");
    zip.File(host[2], "<p:presentation/>");
    zip.File(host[3], inner.Bytes()).Stored().Data(embedded);
    for (int i = 1; i <= 20; ++i) {
        host.push_back("ppt/slides/slide" + std::to_string(i) + ".xml");
        zip.File(host.back(), Slide(size_t(200 + i)));
    }
    ASSERT_TRUE(Salvage(zip.Bytes()));
    EXPECT_EQ(Listed(), host) << "every host part, and nothing from inside the embedded package";
    EXPECT_EQ(Extracted("[Content_Types].xml"), "<Types>host</Types>");
    EXPECT_EQ(Extracted("_rels/.rels"), "<Relationships>host</Relationships>");
    EXPECT_EQ(Extracted("ppt/embeddings/oleObject1.bin"), embedded)
        << "kept as it is, damage and all";
    EXPECT_EQ(Extracted("ppt/slides/slide20.xml"), Slide(220));
    EXPECT_FALSE(IsFile("xl/workbook.xml"));
}

// A write that fails for want of room fails the whole salvage: decompress()
// returns false with errno saying why and leaves nothing to pack, instead of
// cutting every later entry short and padding the holes with zeros. Here the
// room runs out at the file size limit, in a child process, whether the
// program ignores the limit's signal or leaves it to end the process.
TEST_F(Extract, WriteThatFailsForWantOfRoomFailsTheSalvage) {
    ZipBytes zip;
    zip.File("[Content_Types].xml", "<Types/>");
    zip.File("ppt/media/image1.png", std::string(200000, '\x89')).Stored();
    zip.File("ppt/slides/slide1.xml", Slide(1000));
    ASSERT_TRUE(platform::WriteWholeFile(source_, zip.Bytes()));
    for (const auto disposition : {SIG_DFL, SIG_IGN}) {
        SCOPED_TRACE(disposition == SIG_DFL ? "SIGXFSZ left as it is" : "SIGXFSZ ignored");
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::signal(SIGXFSZ, disposition);
            const struct rlimit limit = {64 * 1024, 64 * 1024};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            const bool salvaged = SalvageFile(source_, dest_);
            const int error = errno;
            ::_exit(salvaged ? 1 : error != EFBIG ? 2 : ThePackingList().Size() != 0 ? 3 : 0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0)
            << "1: reported success, 2: errno is not EFBIG, 3: the packing list was kept";
    }
}

// A name the file system refuses costs that entry alone, as before.
TEST_F(Extract, FileThatCannotBeCreatedCostsOnlyItsEntry) {
    ZipBytes zip;
    zip.File("ppt/" + std::string(NAME_MAX + 1, 'n') + ".xml", "<too long/>");
    zip.File("a.xml", "<a/>");
    zip.File("a.xml/b.xml", "<under a file/>");
    zip.File("ppt/slides/slide1.xml", "<s/>");
    ASSERT_TRUE(Salvage(zip.Bytes()));
    EXPECT_EQ(Listed(), (V{"a.xml", "ppt/slides/slide1.xml", "_rels/.rels", "[Content_Types].xml"}))
        << "the two written, then the two package-level parts";
    EXPECT_EQ(Extracted("a.xml"), "<a/>");
    EXPECT_EQ(Extracted("ppt/slides/slide1.xml"), "<s/>");
    const std::string record = RecordText();
    EXPECT_NE(record.find(" ppt/" + std::string(NAME_MAX + 1, 'n') + ".xml\n"), std::string::npos);
    EXPECT_NE(record.find(" a.xml/b.xml\n"), std::string::npos);
    EXPECT_EQ(RecordLines("refused"), 2u) << "both noted as refused";
}

TEST_F(Extract, EmptyFilesStayFilesAndFolderEntriesBecomeFolders) {
    ZipBytes zip;
    zip.Folder("ppt/");
    zip.Folder("ppt/media/");
    zip.File("_xmlsignatures/origin.sigs", "").Stored();
    ASSERT_TRUE(Salvage(zip.Bytes()));
    EXPECT_TRUE(IsFolder("ppt/media/"));
    EXPECT_TRUE(IsFile("_xmlsignatures/origin.sigs"));
    EXPECT_EQ(Extracted("_xmlsignatures/origin.sigs"), "");
}

TEST_F(Extract, NamesWithoutDotsAndDottedFoldersAreWritten) {
    ZipBytes zip;
    zip.File("customXml/item", "<x/>");
    zip.File("ppt/v1.0/slide.xml", "<s/>");
    ASSERT_TRUE(Salvage(zip.Bytes()));
    EXPECT_EQ(Extracted("customXml/item"), "<x/>");
    EXPECT_EQ(Extracted("ppt/v1.0/slide.xml"), "<s/>");
}

TEST_F(Extract, DuplicateNamesKeepLaterDataAndBothListElements) {
    ZipBytes zip;
    zip.File("a.xml", "first, and longer than the second")
        .DeclareSizes(uint32_t(testing::Deflate("first, and longer than the second").size()), 200);
    zip.File("a.xml", "second");
    ASSERT_TRUE(Salvage(zip.Bytes()));
    EXPECT_EQ(Listed(), (V{"a.xml", "a.xml", "_rels/.rels", "[Content_Types].xml"}));
    EXPECT_EQ(Extracted("a.xml"), "second") << "the earlier entry's padding does not apply";
}

TEST_F(Extract, HeaderWithoutANameIsNeitherWrittenNorListed) {
    for (const std::string& bytes :
         {std::string("PK\3\4x", 5), ZipBytes().File("", "<nameless/>").Bytes()}) {
        ASSERT_TRUE(Salvage(bytes));
        EXPECT_EQ(Listed(), (V{"_rels/.rels", "[Content_Types].xml"}));
        EXPECT_TRUE(RecordText().starts_with("plexarc-salvage 2\n"));
        EXPECT_EQ(RecordText().find("nameless"), std::string::npos);
    }
}

TEST_F(Extract, DestinationWithoutSeparatorPutsFilesBesideIt) {
    ASSERT_TRUE(platform::WriteWholeFile(
        source_, ZipBytes().File("a.xml", "<a/>").File("ppt/b.xml", "<b/>").Bytes()));
    ASSERT_TRUE(SalvageFile(source_, scratch_ / "out"));
    EXPECT_EQ(platform::ReadWholeFile(scratch_ / "outa.xml"), "<a/>");
    EXPECT_EQ(platform::ReadWholeFile(scratch_ / "outppt/b.xml"), "<b/>")
        << "the first folder's path is destDir + its name, like a file's";
}

// How many folders called `name` stand one inside the other in `root`, counted
// through descriptors: the deepest one's path need not fit in PATH_MAX.
size_t NestedFolders(const std::string& root, const char* name) {
    platform::UniqueFd folder(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    size_t depth = 0;
    while (folder.IsOpen()) {
        folder = platform::UniqueFd(
            ::openat(folder.Get(), name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        depth += folder.IsOpen() ? 1 : 0;
    }
    return depth;
}

uint64_t PeakMemoryKb() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return uint64_t(usage.ru_maxrss);
}

// 32,500 one-letter folders in a 64 KB package. Making each folder by its full
// path would walk all the earlier ones again, and keeping every prefix as a
// string would hold about a gigabyte: half a minute and 2 GB for this one entry.
// The folders are made up to the folder budget (fewer than fit in PATH_MAX),
// and the entry is listed.
TEST_F(Extract, DeepNameCostsNeitherSecondsNorGigabytes) {
    std::string deep;
    while (deep.size() < 65000) {
        deep += "d/";
    }
    const std::string bytes = ZipBytes().File(deep + "x.xml", "<x/>").Bytes(ZipBytes::kNoDirectory);
    const uint64_t memoryBefore = PeakMemoryKb();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(Salvage(bytes));
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took.count(), 10.0);
    EXPECT_LT(PeakMemoryKb() - memoryBefore, 256u * 1024) << "kilobytes";
    const std::string record = RecordText();
    EXPECT_TRUE(record.find("\nbudget 0/4 ") != std::string::npos &&
                record.ends_with(" " + deep + "x.xml\n"))
        << "past the folder budget: noted, not written";
    EXPECT_EQ(Listed().size(), 2u) << "only the package-level parts";
    // "d/d/.../d" of k folders is 2k - 1 bytes after dest_.
    ASSERT_LT(DestinationFolder::kFolderBudget, (PATH_MAX - dest_.size()) / 2);
    EXPECT_EQ(NestedFolders(dest_, "d"), DestinationFolder::kFolderBudget)
        << "as many folders as the budget allows, and none past it";
}

// A crafted package can name a new folder every two bytes; making and removing
// them all is what makes such a package slow. Past the budget an entry that
// needs a new folder is listed but not written; entries in folders that exist
// are still written, and the salvage succeeds.
TEST_F(Extract, FoldersPastTheBudgetCostOnlyTheirEntries) {
    ZipBytes zip;
    const size_t folders = DestinationFolder::kFolderBudget + 50;
    for (size_t i = 0; i < folders; ++i) {
        zip.File("f" + std::to_string(i) + "/x.xml", "<x/>");
    }
    zip.File("f0/late.xml", "<late/>");
    ASSERT_TRUE(Salvage(zip.Bytes(ZipBytes::kNoDirectory)));
    EXPECT_EQ(Listed().size(), DestinationFolder::kFolderBudget + 1 + 2)
        << "every entry written and the two package parts";
    EXPECT_EQ(RecordLines("budget"), folders - DestinationFolder::kFolderBudget)
        << "the others are noted";
    EXPECT_EQ(Extracted("f0/x.xml"), "<x/>");
    EXPECT_EQ(Extracted("f" + std::to_string(DestinationFolder::kFolderBudget - 1) + "/x.xml"),
              "<x/>");
    EXPECT_FALSE(IsFolder("f" + std::to_string(DestinationFolder::kFolderBudget) + "/"));
    EXPECT_EQ(Extracted("f0/late.xml"), "<late/>");
}

TEST_F(Extract, BackslashSeparatorsAreReadAsSlashes) {
    ASSERT_TRUE(Salvage(ZipBytes().File("xl\\worksheets\\sheet1.xml", "<ws/>").Bytes()));
    EXPECT_EQ(Listed()[0], "xl/worksheets/sheet1.xml");
    EXPECT_EQ(Extracted("xl/worksheets/sheet1.xml"), "<ws/>");
}

TEST_F(Extract, NonUtf8NamesRoundTripToTheSameBytes) {
    const std::string name = "ppt/m\x81\xE9\xFF.xml";
    ASSERT_TRUE(Salvage(ZipBytes().File(name, "<x/>").Bytes()));
    EXPECT_EQ(Listed()[0], name);
    EXPECT_EQ(Extracted(name), "<x/>");
}

}  // namespace
}  // namespace plexarc
