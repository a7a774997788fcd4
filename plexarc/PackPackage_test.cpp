// PackPackage_test.cpp -- the packer packs the list, the whole list, and says when it failed
#include "PackPackage.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <random>

#include "PackMethod.h"
#include "testing/SalvageFixture.h"
#include "testing/ZipBytes.h"

namespace plexarc {
namespace {

using testing::ReadZip;
using testing::ZipBytes;
using testing::ZipEntry;
using E = std::vector<ZipEntry>;

// The engine's sequence is fixed by the standard, so a test can call this again with the same size
// and seed to get the expected contents. The bytes do not compress, which keeps a packed file
// about as large as its input.
std::string Noise(size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = char(random());
    return s;
}

// Each test salvages first, since icompress is given only the output path and packs the list that
// the last Salvage left. A method named just Pack would be declared as a constructor, hence the
// trailing underscore.
class Pack : public testing::SalvageFixture {
protected:
    std::string Output() const { return scratch_ / "repaired.pptx"; }
    bool Pack_() const { return icompress(Output().c_str()); }
};

TEST_F(Pack, SoundPackageComesBackWithSameNamesOrderAndContents) {
    ZipBytes zip;
    zip.File("[Content_Types].xml", "<Types/>");
    zip.Folder("_rels/");
    zip.File("_rels/.rels", "<Relationships/>");
    zip.File("ppt/media/image1.png", Noise(100000, 1)).Stored();
    zip.File("ppt/slides/slide1.xml", std::string(50000, 'x'));
    ASSERT_TRUE(Salvage(zip.Bytes()));
    ASSERT_TRUE(Pack_());
    EXPECT_EQ(ReadZip(Output()), (E{{"[Content_Types].xml", "<Types/>"},
                                    {"_rels/", ""},
                                    {"_rels/.rels", "<Relationships/>"},
                                    {"ppt/media/image1.png", Noise(100000, 1)},
                                    {"ppt/slides/slide1.xml", std::string(50000, 'x')}}));
    // The output exists now, so PackPackage opens it without O_EXCL, and ZIP_TRUNCATE starts the
    // archive empty: the count stays at 5 instead of adding to the first pack's entries.
    ASSERT_TRUE(Pack_()) << "a second call packs the same list again";
    EXPECT_EQ(ReadZip(Output()).size(), 5u);
}

TEST_F(Pack, ListDecidesNotTheFolder) {
    ASSERT_TRUE(Salvage(ZipBytes().File("a.xml", "<a/>").File("b.xml", "<b/>").Bytes()));
    // AddOne's stat fails for this path, so the listed name gets no entry.
    ASSERT_EQ(::unlink((dest_ + "a.xml").c_str()), 0);
    // The file no longer matches what the salvage wrote, so its old stream must not be carried
    // over; the new text has to be read from disk.
    ASSERT_TRUE(platform::WriteWholeFile(dest_ + "b.xml", "<b>rewritten</b>"));
    ASSERT_TRUE(platform::WriteWholeFile(dest_ + "stray.xml", "<not listed/>"));
    // The salvaged package had no entry of this name. It is packed as one of the AddedFiles, which
    // PackPackage appends after the listed entries, so it is expected last.
    ASSERT_TRUE(platform::WriteWholeFile(dest_ + "[Content_Types].xml", "<Types/>"));
    ASSERT_TRUE(Pack_());
    EXPECT_EQ(ReadZip(Output()),
              (E{{"b.xml", "<b>rewritten</b>"}, {"[Content_Types].xml", "<Types/>"}}))
        << "a salvaged file removed since is left out; a bookkeeping part the caller did not "
           "write is not made up; files outside the list are not packed";
}

TEST_F(Pack, EmptyListWritesNoFileAndSucceeds) {
    ASSERT_TRUE(Salvage("no package here"));
    // With no entries to write, libzip removes the old file when the archive is closed.
    // MendWrittenArchive then finds nothing at the path and takes ENOENT for success.
    ASSERT_TRUE(platform::WriteWholeFile(Output(), "old package"));
    EXPECT_TRUE(Pack_());
    EXPECT_FALSE(platform::IsRegularFile(Output()));
}

TEST_F(Pack, OutputInMissingFolderFails) {
    ASSERT_TRUE(Salvage(ZipBytes().File("a.xml", "<a/>").Bytes()));
    // O_CREAT makes a file but not its parent folders, so the first open fails with an error other
    // than EEXIST and PackPackage returns before libzip is called.
    EXPECT_FALSE(icompress((scratch_ / "no/such/folder/out.pptx").c_str()));
    EXPECT_FALSE(platform::IsFolder(scratch_ / "no"));
}

TEST_F(Pack, SecondPackageReplacesTheFirst) {
    ASSERT_TRUE(Salvage(ZipBytes().File("one.xml", "1").File("two.xml", "2").Bytes()));
    ASSERT_TRUE(Pack_());
    // This replaces the list as well as the extracted files, so neither name of the first package
    // may turn up in the second output.
    ASSERT_TRUE(Salvage(ZipBytes().File("three.xml", "3").Bytes()));
    ASSERT_TRUE(Pack_());
    const E entries = ReadZip(Output());
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries, (E{{"three.xml", "3"}}));
}

TEST_F(Pack, NamesComeBackByteForByteWhateverTheirCharacterSet) {
    // 0x81 is a continuation byte with no lead byte before it, so this is not UTF-8. The packing
    // list holds names as UTF-16, so the two bytes must also survive the conversion there and
    // back.
    const std::string cp437 = "ppt/m\x81\xE9.xml";  // an old writer's code page, not UTF-8
    const std::string utf8 = "ppt/caf\xC3\xA9.xml";
    ASSERT_TRUE(Salvage(ZipBytes().File(cp437, "1").File(utf8, "2").Bytes()));
    ASSERT_TRUE(Pack_());
    const E entries = ReadZip(Output());
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(entries[0], (ZipEntry{cp437, "1"}));
    EXPECT_EQ(entries[1], (ZipEntry{utf8, "2"}));
}

// Name and general purpose flags of every entry, read from the central
// directory and from the local header it points to.
struct PackedName {
    std::string name;
    uint16_t directoryFlags;
    uint16_t localFlags;
};

std::vector<PackedName> PackedNames(const std::string& zip) {
    const auto le16 = [&](size_t at) {
        return uint16_t(uint8_t(zip[at]) | uint8_t(zip[at + 1]) << 8);
    };
    const auto le32 = [&](size_t at) { return uint32_t(le16(at) | uint32_t(le16(at + 2)) << 16); };
    std::vector<PackedName> names;
    // Below the 22 bytes of an end record, the subtraction that follows would wrap around.
    if (zip.size() < 22) {
        return names;
    }
    const size_t end = zip.size() - 22;  // libzip writes no archive comment
    // Every central header up to the end records (the count in the end record
    // stops at 65,535).
    for (size_t at = le32(end + 16); at + 46 <= end && le32(at) == 0x02014b50;) {
        // A central header has 46 fixed bytes, then the name, extra field and comment, whose
        // lengths stand at 28, 30 and 32. A 9-byte name with neither of the others moves the walk
        // on by 55. The bound ends the walk at a plain end record; where ZIP64 records come first,
        // the signature test does.
        const size_t nameLength = le16(at + 28);
        const size_t local = le32(at + 42);
        names.push_back({zip.substr(at + 46, nameLength), le16(at + 8), le16(local + 6)});
        at += 46 + nameLength + le16(at + 30) + le16(at + 32);
    }
    return names;
}

// Readers that see the UTF-8 flag refuse a name that is not UTF-8, so the flag
// follows the bytes: set for well-formed UTF-8 only, the bytes never changed.
// (ASCII names read the same either way; libzip leaves them unmarked.)
TEST_F(Pack, UtfEightFlagOnlyOnWellFormedNames) {
    constexpr uint16_t kUtf8Flag = 0x0800;
    const struct {
        const char* label;
        std::string name;
        // Whether the flag is expected, which is not the same as being valid UTF-8: plain ASCII
        // names are valid and still false. The overlong names both spell a slash, C0 AF giving
        // 0x2F, and the surrogates are U+D800 and U+DC00.
        bool utf8;
    } cases[] = {
        {"two-byte", "ppt/caf\xC3\xA9.xml", true},
        {"four-byte", "ppt/\xF0\x9F\x98\x80.xml", true},
        {"overlong slash", "ppt/\xC0\xAF.xml", false},
        {"overlong three-byte", "ppt/\xE0\x80\xAF.xml", false},
        {"surrogate", "ppt/\xED\xA0\x80.xml", false},
        {"beyond U+10FFFF", "ppt/\xF4\x90\x80\x80.xml", false},
        {"cp437", "ppt/m\x81\xE9.xml", false},
        {"folder, overlong", "ppt/\xC0\xAF/", false},
        {"folder, surrogate", "ppt/\xED\xB0\x80/", false},
        {"folder, two-byte", "ppt/caf\xC3\xA9/", true},
        {"ASCII with a control character", "ppt/media/x\x01y.png", false},
        {"ASCII with an escape", "ppt/media/e\x1B[31mf.png", false},
        {"two-byte with a control character", "ppt/caf\xC3\xA9\x01.xml", true},
        {"folder with a control character", "ppt/\x02/", false},
    };
    ZipBytes zip;
    for (const auto& c : cases) {
        zip.File(c.name, c.label).Stored();
    }
    ASSERT_TRUE(Salvage(zip.Bytes()));
    ASSERT_TRUE(Pack_());
    const std::vector<PackedName> packed =
        PackedNames(platform::ReadWholeFile(Output()).value_or(""));
    // The loop below pairs packed names with cases by index, which holds only if none was refused
    // and the list's order was kept.
    ASSERT_EQ(packed.size(), std::size(cases)) << "every name is packed";
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].label);
        EXPECT_EQ(packed[i].name, cases[i].name) << "names stay byte for byte";
        EXPECT_EQ((packed[i].directoryFlags & kUtf8Flag) != 0, cases[i].utf8);
        // The flag is stored twice per entry. A well-formed name that libzip would refuse as UTF-8
        // goes in with its encoding guessed, so MarkUtf8Names has to set both copies after the
        // archive is closed.
        EXPECT_EQ((packed[i].localFlags & kUtf8Flag) != 0, cases[i].utf8);
    }
}

// More entries than the end record can count: the ZIP64 end record holds the
// count, and the pass that marks UTF-8 names reads the directory through it.
TEST_F(Pack, MoreThan65535EntriesAreCountedInTheZip64EndRecord) {
    // One small file serves as the source of every entry, and the list is built by hand, so no
    // package of this size has to be salvaged first.
    const std::string part = dest_ + "part.xml";
    ASSERT_TRUE(platform::WriteWholeFile(part, "<p/>"));
    PackingList list;
    const size_t count = 65537;
    for (size_t i = 0; i < count; ++i) {
        // The number keeps each name distinct; libzip would refuse a repeated one and the count
        // would fall short.
        list.Append(u"p/" + platform::Utf8ToUtf16(std::to_string(i)) + u".xml",
                    platform::Utf8ToUtf16(part), ListedKind::kFile);
    }
    // Added last, as entry 65,538, so that finding it at the end shows the whole directory was
    // written. Cut to 16 bits, that count would read as 2.
    list.Append(platform::Utf8ToUtf16("p/m\x81\xE9.xml"), platform::Utf8ToUtf16(part),
                ListedKind::kFile);
    ASSERT_TRUE(PackPackage(Output(), list));
    int error = 0;
    // ZIP_CHECKCONS makes libzip compare the local headers with the directory as it opens the
    // archive, so a record left inconsistent by the name pass fails here.
    zip_t* archive = zip_open(Output().c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    ASSERT_NE(archive, nullptr) << "libzip error " << error;
    EXPECT_EQ(zip_get_num_entries(archive, 0), zip_int64_t(count + 1));
    zip_close(archive);
    const std::vector<PackedName> packed =
        PackedNames(platform::ReadWholeFile(Output()).value_or(""));
    ASSERT_EQ(packed.size(), count + 1);
    EXPECT_EQ(packed.back().name, "p/m\x81\xE9.xml");
    EXPECT_EQ(packed.back().directoryFlags & 0x0800, 0) << "not UTF-8, not marked so";
}

TEST_F(Pack, DuplicateNamesKeepTheFirstAdd) {
    // Should the list name a.xml twice, zip_file_add refuses the second because it is called
    // without the overwrite flag, and AddOne frees that source. The one entry left must hold the
    // later contents.
    ASSERT_TRUE(Salvage(ZipBytes().File("a.xml", "old").File("a.xml", "new").Bytes()));
    ASSERT_TRUE(Pack_());
    EXPECT_EQ(ReadZip(Output()), (E{{"a.xml", "new"}}));
}

// The archive is written when it is closed; a failure then (here: the file size
// limit, as a full disk would) must not be reported as success, and must not
// cost what the output held before: an existing file stays as it was, a file
// the pack made goes again.
TEST_F(Pack, FailureWhileWritingTheArchiveIsReportedAndCostsNothing) {
    // Noise cannot be packed below the 65,536-byte limit set in the child, so writing the archive
    // is bound to hit it.
    ASSERT_TRUE(Salvage(ZipBytes().File("ppt/media/big.png", Noise(300000, 2)).Stored().Bytes()));
    for (const bool existing : {true, false}) {
        SCOPED_TRACE(existing ? "an existing output" : "no output before");
        ::unlink(Output().c_str());
        if (existing) {
            ASSERT_TRUE(platform::WriteWholeFile(Output(), "the copy saved last time"));
        }
        // A lowered hard limit cannot be raised again without privilege, so it is set in a child,
        // which inherits the salvaged list through the fork.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // SIGXFSZ would kill the process at the limit; ignored, it lets the write fail with EFBIG
        // and the error reach zip_close. Leaving through _exit skips the fixture's cleanup and the
        // test runner's exit handlers, which belong to the parent. Status 0 means that icompress
        // returned false.
        if (child == 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            const struct rlimit limit = {64 * 1024, 64 * 1024};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            ::_exit(icompress(Output().c_str()) ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0)
            << "icompress returned true although the archive was not written";
        // An existing file survives because libzip writes to a temporary file and renames it only
        // when finished. A file PackPackage created itself is unlinked by its fail path.
        if (existing) {
            EXPECT_EQ(platform::ReadWholeFile(Output()), "the copy saved last time");
        } else {
            EXPECT_FALSE(platform::IsRegularFile(Output()));
        }
    }
}

TEST_F(Pack, MediaIsStoredAndMarkupDeflated) {
    ZipBytes zip;
    zip.File("ppt/media/image1.png", Noise(50000, 3)).Stored();
    // The extension is not in the packer's table, so the first 16,384 bytes are deflated as a
    // trial. The result must come in under 14,336 bytes, seven eighths of that; noise does not.
    zip.File("ppt/media/unknown.dat", Noise(50000, 4)).Stored();
    // Stored in the source package, so the deflated entry expected below can only be the packer's
    // own choice, not a stream carried over.
    zip.File("ppt/media/table.dat", std::string(50000, 't')).Stored();
    zip.File("ppt/slides/slide1.xml", std::string(50000, 'x'));
    ASSERT_TRUE(Salvage(zip.Bytes()));
    ASSERT_TRUE(Pack_());
    int error = 0;
    zip_t* archive = zip_open(Output().c_str(), ZIP_RDONLY, &error);
    ASSERT_NE(archive, nullptr);
    std::map<std::string, int> methods;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(archive, zip_uint64_t(i), 0, &st);
        // The map's key copies the name, which st only points to inside the archive's memory;
        // zip_close frees that.
        methods[st.name] = st.comp_method;
    }
    zip_close(archive);
    EXPECT_EQ(methods["ppt/media/image1.png"], ZIP_CM_STORE);
    EXPECT_EQ(methods["ppt/media/unknown.dat"], ZIP_CM_STORE) << "sampled: does not shrink";
    EXPECT_EQ(methods["ppt/media/table.dat"], ZIP_CM_DEFLATE) << "sampled: shrinks";
    EXPECT_EQ(methods["ppt/slides/slide1.xml"], ZIP_CM_DEFLATE);
}

// Peak memory must not follow the package size: pack 64 MiB of files in a
// child process and compare its high-water mark with where it started.
long ProcStatusKib(const char* key) {
    // Reads the calling process's own figures, so the child must call it itself. The key includes
    // the colon and must begin the line; stol skips the blanks after it and stops at the unit.
    // Gives -1 when no line matches.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(key, 0) == 0) {
            return std::stol(line.substr(std::string(key).size()));
        }
    }
    return -1;
}

TEST_F(Pack, MemoryStaysFlatWhateverTheFileSizes) {
    {
        // The inner scope releases the builder and its copy of the 64 MiB before the fork, so they
        // do not swell the child's starting size.
        ZipBytes zip;
        for (int i = 0; i < 8; ++i) {
            zip.File("ppt/media/m" + std::to_string(i) + ".bin", Noise(8 << 20, 10 + unsigned(i)))
                .Stored();
        }
        ASSERT_TRUE(Salvage(zip.Bytes()));
    }
    // The child's high-water mark starts from its resident size at the fork, which leaves out the
    // peak the parent reached while building and salvaging the package.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Taken before packing, as the baseline for the peak.
        const long before = ProcStatusKib("VmRSS:");
        const bool ok = icompress(Output().c_str());
        // Growth of up to 24 MiB is allowed, the size of three of the eight files, so holding the
        // whole package in memory would exceed it.
        const long peak = ProcStatusKib("VmHWM:");
        ::_exit(!ok ? 1 : (before < 0 || peak - before > 24 * 1024) ? 2 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: packing failed, 2: memory grew with the files";
    // Read back in the parent, where the memory this takes does not count against the child's
    // measurement.
    EXPECT_EQ(ReadZip(Output()).size(), 8u);
}

}  // namespace
}  // namespace plexarc
