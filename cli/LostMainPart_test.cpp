// LostMainPart_test.cpp -- mendora-cli on packages that lost their main part
#include <gtest/gtest.h>

#include <map>

#include "platform/Files.h"
#include "platform/testing/ScratchFolder.h"
#include "plexarc/testing/ReadZip.h"
#include "plexarc/testing/ZipBytes.h"
#include "testing/CliRun.h"

namespace mendora::cli {
namespace {

using plexarc::testing::ZipBytes;
using testing::RunCli;

// Only defaults by extension and no Override, so the content types give no hint of which part is
// the main one.
constexpr char kTypes[] =
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/></Types>)";
constexpr char kSheet[] =
    R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData/></worksheet>)";
constexpr char kSlide[] =
    R"(<p:sld xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"><p:cSld><p:spTree/></p:cSld></p:sld>)";

// An empty lost selects the branch that expects a written copy. In that case rebuilt must not be
// empty and must begin with the main part, because the test reads its front element.
struct Case {
    const char* label;
    const char* extension;
    std::vector<std::pair<std::string, std::string>> parts;
    std::string lost;                  // "" when the copy is written
    std::vector<std::string> rebuilt;  // parts the copy must hold
};
// Names the failing case by its label in the test output; GoogleTest finds this through the
// namespace of Case.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.label;
}

class LostMainPart : public ::testing::TestWithParam<Case> {};

// Builds a package without its main part, runs the command line on it and then checks one of two
// outcomes: status 1 with a reason and no output, or status 0 with the missing parts in the copy.
TEST_P(LostMainPart, IsRebuiltOrRefusedWithTheReason) {
    const Case& c = GetParam();
    platform::testing::ScratchFolder dir;
    ZipBytes zip;
    // Each package gets this part in addition to those of its case, which matters for the count
    // checked below.
    zip.File("[Content_Types].xml", kTypes);
    for (const auto& [name, text] : c.parts) {
        zip.File(name, text);
    }
    const std::string input = dir / (std::string("in.") + c.extension);
    const std::string output = dir / (std::string("out.") + c.extension);
    ASSERT_TRUE(platform::WriteWholeFile(input, zip.Bytes()));
    const testing::CliRun run = RunCli({"repair", input, output}, dir.Path());
    if (!c.lost.empty()) {
        EXPECT_EQ(run.status, 1);
        const std::string expected = c.lost + " is lost";
        EXPECT_NE(run.err.find(expected), std::string::npos) << run.err;
        // The extra one is [Content_Types].xml. The document case lists two parts, so its message
        // must say (3 parts salvaged).
        EXPECT_NE(run.err.find("(" + std::to_string(c.parts.size() + 1) + " parts salvaged)"),
                  std::string::npos)
            << run.err;
        // The first line break must also be the last character, which holds the whole error output
        // to one line.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
        EXPECT_FALSE(platform::IsRegularFile(output)) << "no empty document passes as repaired";
        return;
    }
    ASSERT_EQ(run.status, 0) << run.err;
    // Keyed by entry name so that the checks below do not depend on the order of the entries in
    // the copy.
    std::map<std::string, std::string> parts;
    for (const auto& e : plexarc::testing::ReadZip(output)) {
        parts[e.name] = e.data;
    }
    for (const std::string& name : c.rebuilt) {
        EXPECT_TRUE(parts.count(name)) << name << " is not in the copy";
    }
    // Having the main part in the copy is not enough, since a reader finds it through the package
    // relationships. No case supplies _rels/.rels, so the repair must have made it. If it is
    // absent, the index operator yields an empty string and the check fails without a crash.
    EXPECT_NE(parts["_rels/.rels"].find(c.rebuilt.front()), std::string::npos);
}

// What decides a case is whether the parts that the main part would list have survived. Styles, a
// theme or an image give nothing to rebuild from, so the first three are refused. Sheets or slides
// do, so the last two must come back with the main part and its relationships.
INSTANTIATE_TEST_SUITE_P(
    Table, LostMainPart,
    ::testing::Values(Case{"document",
                           "docx",
                           {{"word/styles.xml", "<w:styles/>"}, {"word/media/image1.png", "PNG"}},
                           "word/document.xml",
                           {}},
                      Case{"workbook without sheets",
                           "xlsx",
                           {{"xl/styles.xml", "<styleSheet/>"}},
                           "xl/workbook.xml",
                           {}},
                      Case{"presentation without slides",
                           "pptx",
                           {{"ppt/theme/theme1.xml", "<a:theme/>"}},
                           "ppt/presentation.xml",
                           {}},
                      Case{"workbook with its sheets",
                           "xlsx",
                           {{"xl/worksheets/sheet1.xml", kSheet},
                            {"xl/worksheets/sheet2.xml", kSheet}},
                           "",
                           {"xl/workbook.xml", "xl/_rels/workbook.xml.rels"}},
                      Case{"presentation with its slides",
                           "pptx",
                           {{"ppt/slides/slide1.xml", kSlide}},
                           "",
                           {"ppt/presentation.xml", "ppt/_rels/presentation.xml.rels"}}));

}  // namespace
}  // namespace mendora::cli
