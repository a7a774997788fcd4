// MendoraCli_test.cpp -- mendora-cli end to end on small damaged packages
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tinyxml2.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "platform/Files.h"
#include "platform/testing/ScratchFolder.h"
#include "plexarc/testing/ReadZip.h"
#include "plexarc/testing/ZipBytes.h"
#include "testing/CliRun.h"

namespace mendora::cli {
namespace {

using plexarc::testing::ReadZip;
using plexarc::testing::ZipBytes;
using testing::CliRun;
using testing::kRels;
using testing::kTypes;
using testing::Presentation;
using testing::RunCli;

// Runs mendora-cli as a child process, largely on small packages built in memory, and checks its
// exit status, its printed text, the repaired package and what stays behind in the folder. A test
// writes its input into a scratch folder of its own and starts the program through RunCli, or
// through StartCli or a local fork where descriptors, limits or waiting need care. The output is
// then read back with ReadZip. A table of damaged packages feeds one parameterized test that holds
// their common rules; the tests after it take up single failures, output names and messages.
struct Fixture {
    const char* label;
    std::string bytes;
    const char* contentTypes;  // fate expected in the JSON report
    const char* relationships;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Fixture.
// Without it a failing row would be printed as a dump of the struct's raw bytes instead of its
// label.
void PrintTo(const Fixture& f, std::ostream* os) {
    *os << f.label;
}

std::string Truncated() {
    const std::string whole = Presentation(kTypes, kRels).Bytes();
    // The name is 17 characters long, so the cut falls 3 bytes after it. The central directory
    // stands at the end of a ZIP file and is lost as well, which leaves just the local headers to
    // go by.
    return whole.substr(0, whole.find("docProps/core.xml") + 20);  // core.xml's data is gone
}

class DamagedPackage : public ::testing::TestWithParam<Fixture> {
protected:
    // GoogleTest builds a new fixture object for each row of the table, so no row sees the files
    // of another.
    platform::testing::ScratchFolder dir_;
};

TEST_P(DamagedPackage, IsRepairedIntoAPackageWithSoundBookkeeping) {
    const Fixture& f = GetParam();
    const std::string input = dir_ / "damaged.pptx", output = dir_ / "repaired.pptx";
    ASSERT_TRUE(platform::WriteWholeFile(input, f.bytes));
    const CliRun run = RunCli({"repair", "--json", input, output}, dir_.Path());
    // Fatal, because without a finished output the checks below would fail for reasons that say
    // nothing about the repair.
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(platform::ReadWholeFile(input), f.bytes) << "the input is never changed";
    tinyxml2::XMLDocument report;
    // The report is wrapped in a root element because plain text parses as XML inside one. A tag
    // opened in the output and not closed would mismatch the closing </r> and fail the parse.
    ASSERT_EQ(report.Parse(("<r>" + run.out + "</r>").c_str()),
              tinyxml2::XML_SUCCESS);  // no stray markup
    // The fate is looked for with its key and both quotes, so a "kept" that belongs to the other
    // bookkeeping part cannot satisfy the check.
    EXPECT_NE(run.out.find(std::string("\"contentTypes\": \"") + f.contentTypes + "\""),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find(std::string("\"relationships\": \"") + f.relationships + "\""),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("unknow"), std::string::npos) << "diagnostics stay out of the JSON";
    std::map<std::string, std::string> parts;
    for (const auto& e : ReadZip(output))
        parts[e.name] = e.data;
    // Checked with count() before the first use of operator[], which would insert an empty string
    // for a missing name and hide the absence.
    ASSERT_TRUE(parts.count("[Content_Types].xml") && parts.count("_rels/.rels"));
    tinyxml2::XMLDocument types, rels;
    EXPECT_EQ(types.Parse(parts["[Content_Types].xml"].c_str()), tinyxml2::XML_SUCCESS);
    EXPECT_EQ(rels.Parse(parts["_rels/.rels"].c_str()), tinyxml2::XML_SUCCESS);
    EXPECT_NE(parts["_rels/.rels"].find("ppt/presentation.xml"), std::string::npos);
    EXPECT_EQ(parts["ppt/presentation.xml"], "<p:presentation/>");
    tinyxml2::XMLDocument core;
    // The order of the three tests matters. count() comes first because operator[] would create
    // the entry, and the search for a zero byte comes before Parse because c_str() ends at the
    // first zero: a part with whole XML followed by zero padding would otherwise parse as sound.
    const bool coreWhole = parts.count("docProps/core.xml") > 0 &&
                           parts["docProps/core.xml"].find('\0') == std::string::npos &&
                           core.Parse(parts["docProps/core.xml"].c_str()) == tinyxml2::XML_SUCCESS;
    // An equality, so it fails both ways: a relationship left pointing at a cut or absent
    // core.xml, and one dropped although the part is whole. In the truncated row both sides must
    // be false, in the sound row both true.
    EXPECT_EQ(parts["_rels/.rels"].find("docProps/core.xml") != std::string::npos, coreWhole)
        << "a relationship exactly when the part is there whole";
}

// Each row gives the label, the damaged bytes, then the fates expected for the content types and
// for the relationships. Damage to one bookkeeping part must leave the other "kept". "mended"
// stands where the relationships were readable but named a part that is gone, "rebuilt" where they
// were absent or not well-formed.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedPackage,
    ::testing::Values(
        Fixture{"sound", Presentation(kTypes, kRels).Bytes(), "kept", "kept"},
        Fixture{"no central directory", Presentation(kTypes, kRels).Bytes(ZipBytes::kNoDirectory),
                "kept", "kept"},
        Fixture{"truncated", Truncated(), "kept", "mended"},
        Fixture{"content types missing", Presentation("", kRels).Bytes(), "rebuilt", "kept"},
        Fixture{"content types broken", Presentation(kTypes.substr(0, 150), kRels).Bytes(),
                "rebuilt", "kept"},
        Fixture{"relationships missing", Presentation(kTypes, "").Bytes(), "kept", "rebuilt"},
        Fixture{"relationships broken", Presentation(kTypes, "<Relationships><Rel").Bytes(), "kept",
                "rebuilt"},
        Fixture{"relationship to a lost part", Presentation(kTypes, kRels, false, false).Bytes(),
                "kept", "mended"},
        Fixture{"streamed package", Presentation(kTypes, kRels, true).Bytes(), "kept", "kept"}));

// Removing a reference counts as a successful repair: the status is still 0 and the change is told
// in the summary on standard output, not on standard error.
TEST(MendoraCli, HumanSummarySaysWhatWasDone) {
    platform::testing::ScratchFolder dir;
    const CliRun run = RunCli({"repair", MENDORA_SAMPLE, dir / "fixed.pptx"}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(" parts: "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(" whole"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("references removed from 1"), std::string::npos)
        << "_rels/.rels lost a relationship: " << run.out;
    EXPECT_NE(run.out.find("written"), std::string::npos) << run.out;
}

// A package sent as text (every line feed written as CR LF) is restored, and
// the summary line says so before it calls every part whole.
TEST(MendoraCli, SummarySaysALineEndingConversionWasUndone) {
    // The parts are stored, not compressed, so their line feeds stand in the package as plain
    // bytes for the conversion below to hit.
    ZipBytes zip;
    zip.File("[Content_Types].xml", std::string(kTypes) + "\n").Stored();
    zip.File("_rels/.rels", std::string(kRels) + "\n").Stored();
    // One line feed after the opening tag, 12 blank lines and one at the end make 14, so the
    // conversion makes this part 14 bytes longer than the size recorded for it.
    zip.File("ppt/presentation.xml",
             "<p:presentation xmlns:p=\"urn:p\">\n" + std::string(12, '\n') + "</p:presentation>\n")
        .Stored();
    zip.File("docProps/core.xml", "<cp:coreProperties xmlns:cp=\"urn:cp\"/>\n").Stored();
    std::string converted;
    // The conversion runs over the whole package, not just the text of the parts. A byte of value
    // 10 in a header or the directory is doubled too, and whatever follows an inserted byte moves
    // away from its recorded offset.
    for (const char c : zip.Bytes()) {
        converted += c == '\n' ? "\r\n" : std::string(1, c);
    }
    platform::testing::ScratchFolder dir;
    ASSERT_TRUE(platform::WriteWholeFile(dir / "sent.pptx", converted));
    const CliRun run = RunCli({"repair", dir / "sent.pptx", dir / "fixed.pptx"}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    // One unbroken phrase fixes the order as well as the wording, and the 4 matches the four File
    // calls above.
    EXPECT_NE(run.out.find(": restored from a line-ending conversion; 4 parts, all whole"),
              std::string::npos)
        << run.out;
}

// Every form is taken in any letter case, and the rebuilt content types give
// its main part the form's type.
TEST(MendoraCli, EveryFormIsRepairedWithItsMainType) {
    // The names mix upper and lower case on purpose, and the extension decides the expected type:
    // .PPSX asks for the slideshow type, although its main part has the same name as that of a
    // .pptx.
    const struct {
        const char* name;
        const char* mainPart;
        const char* mainType;
    } cases[] = {
        {"show.PPSX", "ppt/presentation.xml",
         "application/vnd.openxmlformats-officedocument.presentationml.slideshow.main+xml"},
        {"book.xltm", "xl/workbook.xml", "application/vnd.ms-excel.template.macroEnabled.main+xml"},
        {"text.Dotx", "word/document.xml",
         "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml"},
    };
    platform::testing::ScratchFolder dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZipBytes zip;  // no [Content_Types].xml: it is rebuilt
        zip.File("_rels/.rels", kRels);
        zip.File(c.mainPart, "<root/>");
        ASSERT_TRUE(platform::WriteWholeFile(dir / c.name, zip.Bytes()));
        // The output keeps the extension of the input, as in "fixed-show.PPSX", so both names
        // state the same form.
        const std::string output = dir / (std::string("fixed-") + c.name);
        const CliRun run = RunCli({"repair", dir / c.name, output}, dir.Path());
        ASSERT_EQ(run.status, 0) << run.err;
        // Stays empty when the output has no such part, which makes the search below fail rather
        // than pass unnoticed.
        std::string types;
        for (const auto& e : ReadZip(output)) {
            if (e.name == "[Content_Types].xml")
                types = e.data;
        }
        // For the workbook this looks for PartName="/xl/workbook.xml" directly followed by its
        // ContentType. The check therefore depends on the order of the two attributes and on the
        // single space between them.
        EXPECT_NE(types.find(std::string(R"(PartName="/)") + c.mainPart + R"(" ContentType=")" +
                             c.mainType + "\""),
                  std::string::npos)
            << types;
    }
}

TEST(MendoraCli, ErrorsAndExitStatus) {
    platform::testing::ScratchFolder dir;
    const std::string good = dir / "good.pptx";
    ASSERT_TRUE(platform::WriteWholeFile(good, Presentation(kTypes, kRels).Bytes()));
    ASSERT_TRUE(platform::WriteWholeFile(dir / "notes.txt", "hello"));
    ASSERT_TRUE(platform::WriteWholeFile(dir / "empty.pptx", "not a zip at all"));
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    // In these rows status 2 goes with arguments or inputs that cannot be used, 1 with an output
    // that cannot be written, and 6 with an input that yields no part. With -o the output takes
    // the input's name inside the given folder, so naming the folder that holds good.pptx makes
    // the input its own output.
    const Case cases[] = {
        {{"repair", dir / "missing.pptx", dir / "o.pptx"}, 2, "No such file or directory"},
        {{"repair", dir / "notes.txt", dir / "o.pptx"}, 2, "unsupported file type"},
        {{"repair", dir.Path(), dir / "o.pptx"}, 2, "is a folder"},
        {{"repair", good, dir / "no/such/folder/o.pptx"}, 1, "cannot write"},
        {{"repair", good, good}, 1, "is the input"},
        {{"repair", "-o", dir.Path(), good}, 1, "is the input"},
        {{"repair", dir / "empty.pptx", dir / "o.pptx"}, 6, "holds no part of a package"},
        {{"repair", "-o", dir / "out", good, dir / "notes.txt"}, 2, "unsupported file type"},
        {{"bogus"}, 2, "unknown command"},
    };
    // The table above merely holds the path, so the folder has to be made before the loop reaches
    // the batch row. That row ends with 2 for notes.txt, yet must still write out/good.pptx.
    ASSERT_TRUE(platform::MakeFolder(dir / "out"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        const CliRun run = RunCli(c.args, dir.Path());
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    // Two rows name the input as its own output; this shows that refusing them left its bytes
    // alone.
    EXPECT_EQ(platform::ReadWholeFile(good), Presentation(kTypes, kRels).Bytes());
    EXPECT_TRUE(platform::IsRegularFile(dir / "out/good.pptx"))
        << "the good file of a batch is still written";
    // The rows that name o.pptx share one path, so a single look after the loop covers them
    // together.
    EXPECT_FALSE(platform::IsRegularFile(dir / "o.pptx")) << "no output for a failed repair";
}

// The earlier result must survive byte for byte, so a repair may not open or truncate its output
// before it has something to put there. The folder is then searched for names holding ".mendora-".
TEST(MendoraCli, FailedRunLeavesAnExistingOutputAndNoLitter) {
    platform::testing::ScratchFolder dir;
    ASSERT_TRUE(platform::WriteWholeFile(dir / "empty.pptx", "not a zip"));
    ASSERT_TRUE(platform::WriteWholeFile(dir / "o.pptx", "previous result"));
    EXPECT_EQ(RunCli({"repair", dir / "empty.pptx", dir / "o.pptx"}, dir.Path()).status, 6);
    EXPECT_EQ(platform::ReadWholeFile(dir / "o.pptx"), "previous result");
    for (const std::string& name : testing::FolderNames(dir.Path())) {
        EXPECT_EQ(name.find(".mendora-"), std::string::npos) << name;
    }
}

// The run under a file size limit of `limitBytes`, with SIGXFSZ as a shell
// would leave it (ending the process unless the program says otherwise).
CliRun RunCliUnderFileSizeLimit(const std::vector<std::string>& args, const std::string& scratch,
                                rlim_t limitBytes) {
    const std::string outPath = scratch + "/stdout", errPath = scratch + "/stderr";
    // O_CLOEXEC closes the original descriptors when the program starts. The copies that dup2
    // makes on 1 and 2 do not inherit the flag and stay open.
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // The pointers lead into the strings of `args`, which outlive the exec. The casts are there
    // because execv takes pointers to non-const characters, and the list must end with a null
    // pointer.
    std::vector<char*> argv{const_cast<char*>(MENDORA_CLI)};
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    // The limit and the signal setting are made in the child, so the test process keeps its own.
    // _exit is reached when execv fails, and it skips the exit handlers copied from the parent.
    if (child == 0) {
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::signal(SIGXFSZ, SIG_DFL);
        // Soft and hard limit are equal, so a program without privileges cannot raise it again. It
        // applies to the files behind standard output and standard error too.
        const struct rlimit limit = {limitBytes, limitBytes};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::execv(MENDORA_CLI, argv.data());
        ::_exit(127);
    }
    ::close(out);
    ::close(err);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A death by signal is mapped as a shell does it: SIGXFSZ, 25 on x86 Linux, gives 153, which
    // cannot be mistaken for a reported failure with status 1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
            platform::ReadWholeFile(outPath).value_or(""),
            platform::ReadWholeFile(errPath).value_or("")};
}

// Salvaging into a workspace that runs out of room (here: the file size limit,
// as a full disk would) fails the run with the reason, instead of packing a
// copy whose parts were cut short and padded with zeros.
TEST(MendoraCli, WorkspaceOutOfRoomFailsWithTheReasonAndKeepsTheOutput) {
    platform::testing::ScratchFolder dir;
    std::string noise(300000, '\0');
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = char(i * 2654435761u >> 13);
    ZipBytes zip = Presentation(kTypes, kRels);
    // Stored at 300000 bytes, this one part is well past the limit of 65536, so it fails while
    // being salvaged, before an output is packed. The test process writes big.pptx itself and is
    // not under the limit.
    zip.File("ppt/media/image2.png", noise).Stored();
    ASSERT_TRUE(platform::WriteWholeFile(dir / "big.pptx", zip.Bytes()));
    ASSERT_TRUE(platform::WriteWholeFile(dir / "o.pptx", "previous result"));
    const CliRun run = RunCliUnderFileSizeLimit({"repair", dir / "big.pptx", dir / "o.pptx"},
                                                dir.Path(), 64 * 1024);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("cannot salvage into"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("File too large"), std::string::npos) << run.err;
    EXPECT_EQ(platform::ReadWholeFile(dir / "o.pptx"), "previous result");
    for (const std::string& name : testing::FolderNames(dir.Path())) {
        EXPECT_EQ(name.find(".mendora-"), std::string::npos) << name;
    }
}

// A report that cannot be written is a failure, whatever the repairs did.
TEST(MendoraCli, ReportThatCannotBeWrittenIsAnError) {
    platform::testing::ScratchFolder dir;
    const std::string input = dir / "in.pptx";
    ASSERT_TRUE(platform::WriteWholeFile(input, Presentation(kTypes, kRels).Bytes()));
    for (const bool json : {true, false}) {
        SCOPED_TRACE(json ? "--json" : "summary");
        std::vector<std::string> args{"repair", input, dir / "out.pptx"};
        if (json) {
            // Inserted after "repair", giving repair --json INPUT OUTPUT.
            args.insert(args.begin() + 1, "--json");
        }
        // Writes to /dev/full fail with ENOSPC. Output that is buffered may show the error as late
        // as the final flush, so the flush has to be checked as well as the writes.
        const CliRun run = RunCli(args, dir.Path(), {.stdoutPath = "/dev/full"});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(
            run.err.find("cannot write the report to standard output: No space left on device"),
            std::string::npos)
            << run.err;
    }
}

// A FIFO given as input is refused at once, even when standard error is a
// terminal (where the size check for a progress line used to open it and wait
// for a writer that never comes).
TEST(MendoraCli, FifoInputIsRefusedWithoutWaitingOnATerminal) {
    platform::testing::ScratchFolder dir;
    const std::string fifo = dir / "pipe.pptx";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The pseudo-terminal has to be granted and unlocked through its master before the other end
    // can be opened. O_NOCTTY keeps it from becoming the controlling terminal of the test process.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_TRUE(::isatty(terminal));
    const pid_t pid =
        testing::StartCli({"repair", fifo, dir / "out.pptx"}, dir.Path(), {"", terminal});
    int status = 0;
    bool ended = false;
    // Polls 1000 times at 10 ms, because a blocking waitpid would hang the whole test run if the
    // program did wait on the FIFO.
    for (int i = 0; i < 1000 && !ended; ++i) {  // 10 s
        ended = ::waitpid(pid, &status, WNOHANG) == pid;
        if (!ended) {
            ::usleep(10000);
        }
    }
    // The child is killed and then reaped, so a failing test leaves neither a stuck process nor a
    // zombie.
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    ::close(terminal);
    char text[1024] = {};
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    // The master is non-blocking by now, so a silent program gives an error instead of a wait. The
    // negative count that comes with it is treated as empty text below.
    const ssize_t n = ::read(master, text, sizeof text - 1);
    ::close(master);
    // Asserted only after both descriptors are closed, since a fatal failure returns from the test
    // at once.
    ASSERT_TRUE(ended) << "mendora-cli waits on a FIFO input";
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_NE(std::string(text, size_t(n > 0 ? n : 0)).find("is not a regular file"),
              std::string::npos)
        << text;
}

// The longest name a folder takes is a valid output name: the temporary names
// beside it are short whatever the output is called.
TEST(MendoraCli, OutputNamesUpToTheLimitWork) {
    platform::testing::ScratchFolder dir;
    const std::string name = std::string(250, 'n') + ".pptx";  // 255 bytes
    ASSERT_TRUE(platform::MakeFolder(dir / "in") && platform::MakeFolder(dir / "out"));
    ASSERT_TRUE(
        platform::WriteWholeFile(dir / "in" + "/" + name, Presentation(kTypes, kRels).Bytes()));
    const CliRun single = RunCli({"repair", dir / "in/" + name, dir / "single.pptx"}, dir.Path());
    EXPECT_EQ(single.status, 0) << single.err;
    const CliRun named = RunCli({"repair", dir / "single.pptx", dir / "out/" + name}, dir.Path());
    EXPECT_EQ(named.status, 0) << named.err;
    // The exact list shows that the long name was created and that no temporary file stayed beside
    // it. A temporary name made by lengthening the output's would pass 255 bytes and be refused by
    // the system.
    EXPECT_EQ(testing::FolderNames(dir / "out"), std::vector<std::string>{name});
    // The batch form writes into "in", where a file of that name already stands, so this run also
    // replaces an existing file whose name is at the limit.
    const CliRun batch = RunCli({"repair", "-o", dir / "in", dir / "out/" + name}, dir.Path());
    EXPECT_EQ(batch.status, 0) << batch.err;
    EXPECT_TRUE(ReadZip(dir / "in/" + name).size() > 3);
}

// Every "cannot write" says why; a write past the file size limit is reported
// (not a crash by SIGXFSZ) and leaves the previous output as it was.
TEST(MendoraCli, CannotWriteCarriesItsReason) {
    platform::testing::ScratchFolder dir;
    ZipBytes big;
    big.File("[Content_Types].xml", kTypes);
    big.File("_rels/.rels", kRels);
    big.File("ppt/presentation.xml", "<p:presentation/>");
    uint32_t seed = 7;
    for (int i = 0; i < 8; ++i) {
        std::string pixels(16384, '\0');
        for (char& c : pixels) {
            // A linear congruential step modulo 2^32, of which the top byte is used. From seed 7
            // the first byte is 204. The fixed seed gives the same package in each run.
            seed = seed * 1103515245u + 12345u;
            c = char(seed >> 24);
        }
        // Each image has 16384 bytes and fits under the limit of 65536, but the eight together
        // have 131072. Salvaging the parts can therefore succeed, and it is the packed output that
        // runs into the limit.
        big.File("ppt/media/image" + std::to_string(i) + ".png", pixels).Stored();
    }
    ASSERT_TRUE(platform::WriteWholeFile(dir / "big.pptx", big.Bytes()));
    ASSERT_TRUE(platform::WriteWholeFile(dir / "previous.pptx", "previous result"));
    struct Case {
        std::string output;
        rlim_t fileSizeLimit;
        std::string reason;
    };
    const Case cases[] = {
        {dir / "no/such/folder/o.pptx", RLIM_INFINITY, "No such file or directory"},
        {dir / "previous.pptx", 65536, "File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        const CliRun run =
            RunCli({"repair", dir / "big.pptx", c.output}, dir.Path(), {"", -1, c.fileSizeLimit});
        EXPECT_EQ(run.status, 1) << run.err;
        // The output path is part of the expected text, so the reason has to be tied to the file
        // that failed.
        EXPECT_NE(run.err.find("cannot write " + c.output + ": " + c.reason), std::string::npos)
            << run.err;
    }
    EXPECT_EQ(platform::ReadWholeFile(dir / "previous.pptx"), "previous result");
    // The stdout and stderr files hold the captured output of the runs; beyond those, just the two
    // files written above may remain.
    EXPECT_EQ(testing::FolderNames(dir.Path()),
              (std::vector<std::string>{"big.pptx", "previous.pptx", "stderr", "stdout"}));
}

// What the run says of the bookkeeping parts is what the repair did: one it
// had to write and could not fails the run with the reason, and no copy is
// written. Here the file size limit stops the rebuilt `_rels/.rels` (some 400
// bytes) while every salvaged part fits under it. Standard error goes to a
// pipe, which the limit does not reach.
TEST(MendoraCli, ABookkeepingPartThatCannotBeWrittenFailsTheRun) {
    platform::testing::ScratchFolder dir;
    ZipBytes zip;
    // These content types are 140 bytes long, under the limit of 300. The package has no
    // _rels/.rels, which forces the program to write one.
    zip.File("[Content_Types].xml",
             R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
             R"(<Default Extension="xml" ContentType="application/xml"/></Types>)");
    zip.File("ppt/presentation.xml", "<p:presentation/>");
    zip.File("docProps/core.xml", "<cp:coreProperties/>");
    ASSERT_TRUE(platform::WriteWholeFile(dir / "in.pptx", zip.Bytes()));
    ASSERT_TRUE(platform::WriteWholeFile(dir / "out.pptx", "previous result"));
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    // The parent's copy of the write end must be closed before reading: while it is open, read
    // would not report the end of the data and the loop below would not finish.
    const pid_t pid = testing::StartCli({"repair", dir / "in.pptx", dir / "out.pptx"}, dir.Path(),
                                        {"", ends[1], 300});
    ::close(ends[1]);
    std::string err;
    char buffer[4096];
    for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;) {
        err.append(buffer, size_t(got));
    }
    ::close(ends[0]);
    // Waiting comes after the pipe is drained, because a child blocked on a full pipe would not
    // exit. The messages are in `err` here, not in run.err.
    const CliRun run = testing::WaitCli(pid, dir.Path());
    EXPECT_EQ(run.status, 1) << err;
    EXPECT_NE(err.find("in.pptx: _rels/.rels could not be written: "), std::string::npos) << err;
    EXPECT_NE(err.find("File too large"), std::string::npos) << err;
    EXPECT_EQ(err.find("[Content_Types].xml could not"), std::string::npos) << err;
    EXPECT_EQ(platform::ReadWholeFile(dir / "out.pptx"), "previous result");
    // There is no "stderr" file in the list because standard error went to the pipe.
    EXPECT_EQ(testing::FolderNames(dir.Path()),
              (std::vector<std::string>{"in.pptx", "out.pptx", "stdout"}));
}

TEST(MendoraCli, HelpAndVersion) {
    platform::testing::ScratchFolder dir;
    const CliRun help = RunCli({"--help"}, dir.Path());
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: mendora-cli repair"), std::string::npos);
    for (const char* said :
         {"ppsm", "dotm", "xltm", "3  the input is empty",
          "4  the input is protected by a password", "5  the input is an older binary Office file",
          "6  the input holds no entry of a package"}) {
        EXPECT_NE(help.out.find(said), std::string::npos) << said;
    }
    const CliRun version = RunCli({"--version"}, dir.Path());
    EXPECT_EQ(version.status, 0);
    // rfind with position 0 can match only at the very start, so this tests a prefix and leaves
    // the version itself open.
    EXPECT_EQ(version.out.rfind("mendora-cli ", 0), 0u);
}

}  // namespace
}  // namespace mendora::cli
