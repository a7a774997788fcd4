// BoundedCost_test.cpp -- crafted workspaces cost bounded time, memory and descriptors
//
// Each case runs in a child process, so that its peak memory and CPU time can
// be measured apart from the test runner's, and a descriptor limit set for it
// alone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "CPowerpoint.h"
#include "DeleteFolderContents.h"
#include "MendXmlPart.h"
#include "StrictXml.h"
#include "XmlWellFormed.h"
#include "platform/testing/CostBound.h"
#include "testing/Workspace.h"

namespace mendora {
namespace {

using testing::Workspace;

struct ChildCost {
    int exitCode = -1;
    double cpuSeconds = 0;
    long maxResidentKib = 0;
};

// Runs `work` in a child; its result (true: exit 0) and what it cost.
ChildCost RunInChild(const std::function<bool()>& work) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        _exit(work() ? 0 : 1);
    }
    ChildCost cost;
    int status = 0;
    rusage usage{};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid) {
        return cost;
    }
    cost.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    cost.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    cost.maxResidentKib = usage.ru_maxrss;
    ::testing::Test::RecordProperty("childCpuMilliseconds", int(cost.cpuSeconds * 1000));
    ::testing::Test::RecordProperty("childMaxResidentKib", int(cost.maxResidentKib));
    return cost;
}

// Writes `head`, `count` copies of `unit`, then `tail`, without holding the
// whole text in memory (the child would inherit it).
void WriteRepeated(const std::string& path, const std::string& head, const std::string& unit,
                   int64_t count, const std::string& tail) {
    const platform::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600));
    ASSERT_TRUE(fd.IsOpen());
    std::string block;
    for (int i = 0; i < 65536; ++i)
        block += unit;
    ASSERT_TRUE(platform::WriteAll(fd.Get(), head.data(), head.size()));
    for (int64_t left = count; left > 0; left -= 65536) {
        const size_t units = size_t(std::min<int64_t>(left, 65536));
        ASSERT_TRUE(platform::WriteAll(fd.Get(), block.data(), units * unit.size()));
    }
    ASSERT_TRUE(platform::WriteAll(fd.Get(), tail.data(), tail.size()));
}

// A 98 KB package inflated to a [Content_Types].xml of 25 million empty
// elements, and a relationships part just under the size bound with 15
// million: neither may be loaded whole. Both must be rebuilt in 2 s and 256 MiB.
TEST(BoundedCost, HugeBookkeepingPartsAreRebuiltWithoutBeingLoaded) {
    Workspace ws;
    ws.Add("ppt/presentation.xml");
    ws.Add("_rels/");
    WriteRepeated(ws / "[Content_Types].xml", "<Types>", "<a/>", 25'000'000, "</Types>");
    WriteRepeated(ws / "_rels/.rels", "<Relationships>", "<r/>", 15'000'000, "</Relationships>");
    struct stat st {};
    ASSERT_EQ(::stat((ws / "_rels/.rels").c_str(), &st), 0);
    ASSERT_LT(st.st_size, kMaxXmlBytes) << "the parser, not the size bound, must stop it";
    const ChildCost cost = RunInChild([&] {
        CPowerpoint file;
        ws.Attach(file);
        file.RepairPackage();
        return file.relationshipsReport.outcome == PartOutcome::kRebuilt &&
               file.contentTypesReport.outcome == PartOutcome::kRebuilt &&
               IsStrictXmlFile(ws / "_rels/.rels") && IsStrictXmlFile(ws / "[Content_Types].xml");
    });
    EXPECT_EQ(cost.exitCode, 0) << "both parts rebuilt and well-formed";
    EXPECT_LT(cost.cpuSeconds, platform::testing::CostBound(2.0));
    EXPECT_LT(cost.maxResidentKib, 256 * 1024);
}

// Content parts the damage cut, crafted to cost: each is mended within the
// bounds, and its mend holds what it writes, not a tree of it.
struct MendCostCase {
    const char* label;
    std::string head, unit;
    int64_t count;
    std::string tail;
    bool utf16;  // the text is written in UTF-16 (little-endian, with its mark)
    double cpuSeconds;
    long maxResidentMib;
};

std::string Utf16(const std::string& ascii) {
    std::string out;
    for (const char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

TEST(BoundedCost, CraftedContentPartsAreMendedInBoundedTimeAndMemory) {
    const std::string slide =
        "<p:sld xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\">";
    const MendCostCase cases[] = {
        // 24 MB of four million empty elements, cut before its end: as a tree
        // it took over 600 MB (ten million took 1.5 GB).
        {"four million empty elements", slide + "<p:cSld>", "<p:x/>", 4'000'000, "<p:x", false, 8.0,
         200},
        // A whole part, not well-formed, in UTF-16: its one element's 40,000
        // attributes took 21 s, growing with the square of their number.
        {"40,000 attributes on one element in UTF-16", "\xFF\xFE" + Utf16(slide + "<p:x"),
         Utf16(" a=\"1\""), 40'000, Utf16("/><p:y></p:sld>"), true, 2.0, 256},
    };
    for (const MendCostCase& c : cases) {
        SCOPED_TRACE(c.label);
        Workspace ws;
        ws.Add("_rels/.rels",
               "<Relationships "
               "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"/>");
        ws.Add("ppt/slides/");
        const std::string name = "ppt/slides/slide1.xml";
        WriteRepeated(ws / name, c.head, c.unit, c.count, c.tail);
        struct stat st {};
        ASSERT_EQ(::stat((ws / name).c_str(), &st), 0);
        ws.WriteSalvageRecord(Workspace::RecordLine("cut", uint64_t(st.st_size),
                                                    uint64_t(st.st_size) + 100, "-", name));
        const ChildCost cost = RunInChild([&] {
            CPowerpoint file;
            ws.Attach(file);
            testing::CapturedDiagnostics quiet;
            file.RepairPackage();
            // Every element it held is kept: more than the bookkeeping
            // parts' strict bounds allow, well within a content part's.
            return file.outcome.contentParts.mended.size() == 1 &&
                   IsWellFormedXmlFile(ws / name, nullptr, {.maxBytes = uint64_t(128) << 20});
        });
        EXPECT_EQ(cost.exitCode, 0) << "mended, and well-formed";
        EXPECT_LT(cost.cpuSeconds, platform::testing::CostBound(c.cpuSeconds));
#if !defined(__SANITIZE_ADDRESS__)
        EXPECT_LT(cost.maxResidentKib, c.maxResidentMib * 1024);
#endif
    }
}

// Under a memory limit the mend either keeps everything it read or fails the
// part: never half of it called mended.
TEST(BoundedCost, MemoryRunningOutFailsTheMendHonestly) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer reserves more address space than any limit leaves";
#else
    const int64_t elements = 2'000'000;
    std::string part = "<r>";
    for (int64_t i = 0; i < elements; ++i) {
        part += "<x/>";
    }
    for (const long extraMib : {4L, 12L, 20L, 28L, 40L, 60L, 120L}) {
        SCOPED_TRACE(extraMib);
        const ChildCost cost = RunInChild([&] {
            std::string status = platform::ReadWholeFile("/proc/self/statm").value_or("0");
            const long pages = std::strtol(status.c_str(), nullptr, 10);
            const rlim_t limit =
                rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + rlim_t(extraMib << 20);
            const rlimit as{limit, limit};
            if (::setrlimit(RLIMIT_AS, &as) != 0) {
                return false;
            }
            std::string mended, why;
            if (!MendXmlPart(part, &mended, &why)) {
                return why.find("memory") != std::string::npos;
            }
            size_t kept = 0;
            for (size_t at = mended.find("<x/>"); at != std::string::npos;
                 at = mended.find("<x/>", at + 4)) {
                ++kept;
            }
            return kept == size_t(elements);
        });
        EXPECT_EQ(cost.exitCode, 0) << "all of it, or a failure that says memory ran out";
    }
#endif
}

// Makes `depth` folders "a", each inside the one before, below `root`.
void MakeNested(const std::string& root, int depth) {
    platform::UniqueFd fd(::open(root.c_str(), O_RDONLY | O_DIRECTORY));
    for (int i = 0; i < depth && fd.IsOpen(); ++i) {
        ::mkdirat(fd.Get(), "a", 0700);
        fd = platform::UniqueFd(::openat(fd.Get(), "a", O_RDONLY | O_DIRECTORY));
    }
    ASSERT_TRUE(fd.IsOpen());
    const platform::UniqueFd file(::openat(fd.Get(), "x.xml", O_WRONLY | O_CREAT, 0600));
    ASSERT_TRUE(file.IsOpen());
}

// With 1,024 descriptors, 1,500 nested folders are listed and removed: a walk
// that keeps one descriptor per level would leave them behind for good.
TEST(BoundedCost, NestedFoldersBeyondTheDescriptorLimitAreListedAndRemoved) {
    Workspace ws;
    MakeNested(ws.Root(), 1500);
    const ChildCost cost = RunInChild([&] {
        const rlimit limit{1024, 1024};
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) {
            return false;
        }
        CPowerpoint file;
        ws.Attach(file);
        const bool listed = file.partList.size() == 1 && file.partList[0].ends_with(u"/a/x.xml");
        DeleteFolderContents(file.workDir);
        return listed;
    });
    EXPECT_EQ(cost.exitCode, 0) << "the deep file was listed";
    EXPECT_TRUE(platform::IsFolder(ws.Root())) << "the workspace itself stays";
    EXPECT_FALSE(platform::IsFolder(ws / "a")) << "everything inside it is gone";
}

}  // namespace
}  // namespace mendora
