// PartTables_test.cpp -- which content type each profile's part table gives a part name
#include <gtest/gtest.h>

#include "FormatProfile.h"
#include "platform/Utf16.h"

namespace mendora {
namespace {

// Checks the content types that the presentation, document and workbook profiles give to part
// names. One parameterised test body runs over three lists of cases, one list for each profile.
// Plain tests then cover what the lists leave out: the main part of a package with a VBA project,
// binary parts, and the order of the rows inside each table. A lookup without a match comes back
// as an empty optional, which kNone replaces, so a case can expect "no type" through the same
// string comparison as the others.
constexpr std::string_view kNone = "(none)";
// These are macros because only adjacent string literals join at compile time: P "slide+xml"
// becomes one literal, which a string_view constant in front could not do.
#define P "application/vnd.openxmlformats-officedocument.presentationml."
#define S "application/vnd.openxmlformats-officedocument.spreadsheetml."
#define W "application/vnd.openxmlformats-officedocument.wordprocessingml."
#define D "application/vnd.openxmlformats-officedocument.drawingml."

// One expectation: the profile to ask, the part name to look up and the type it must give.
struct PartCase {
    // Held as a function and called only when a case runs or is printed, so listing the cases
    // needs no profile object yet.
    const FormatProfile& (*profile)();
    // Absolute, with a leading "/", as the fragments in the tables are written.
    std::u16string partName;
    // A view that owns nothing, so it must refer to a string literal or to kNone.
    std::string_view contentType;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PartCase. A failing case then reads like "presentation /ppt/tags/tag3.xml" instead of a dump of
// the object's bytes.
void PrintTo(const PartCase& c, std::ostream* os) {
    *os << c.profile().name << " " << platform::Utf16ToUtf8(c.partName);
}

// Instantiated cases run under prefixed suite names such as "Presentation/PartTable"; the plain
// TEST cases below use the bare name and do not derive from this fixture. A test filter has to
// allow for both forms.
class PartTable : public ::testing::TestWithParam<PartCase> {};

TEST_P(PartTable, GivesTheContentType) {
    const PartCase& c = GetParam();
    // The traits are left at their defaults here, and the lists expect the ordinary type for each
    // main part; the macro-enabled types have their own test below.
    EXPECT_EQ(ContentTypeForPart(c.profile(), c.partName, {}).value_or(kNone), c.contentType);
}

// Several names hold more than one fragment and so depend on row order:
// "/ppt/theme/themeOverride1.xml" contains both "/ppt/theme/themeOverride" and "/ppt/theme/theme",
// and gets the override type because that row stands first. The same goes for chartEx1 and chart.
// Varying numbers (slide12, theme2, tag3) show that the digits play no part in the match. The
// "/xl/styles.xml" case covers the workbook rows that the presentation table takes in.
INSTANTIATE_TEST_SUITE_P(
    Presentation, PartTable,
    ::testing::Values(
        PartCase{PresentationProfile, u"/ppt/presentation.xml", P "presentation.main+xml"},
        PartCase{PresentationProfile, u"/ppt/presProps.xml", P "presProps+xml"},
        PartCase{PresentationProfile, u"/ppt/slides/slide12.xml", P "slide+xml"},
        PartCase{PresentationProfile, u"/ppt/slideLayouts/slideLayout3.xml", P "slideLayout+xml"},
        PartCase{PresentationProfile, u"/ppt/slideMasters/slideMaster1.xml", P "slideMaster+xml"},
        PartCase{PresentationProfile, u"/ppt/notesMasters/notesMaster1.xml", P "notesMaster+xml"},
        PartCase{PresentationProfile, u"/ppt/notesSlides/notesSlide1.xml", P "notesSlide+xml"},
        PartCase{PresentationProfile, u"/ppt/handoutMasters/handoutMaster1.xml",
                 P "handoutMaster+xml"},
        PartCase{PresentationProfile, u"/ppt/theme/theme2.xml",
                 "application/vnd.openxmlformats-officedocument.theme+xml"},
        PartCase{PresentationProfile, u"/ppt/theme/themeOverride1.xml",
                 "application/vnd.openxmlformats-officedocument.themeOverride+xml"},
        PartCase{PresentationProfile, u"/ppt/charts/chart1.xml", D "chart+xml"},
        PartCase{PresentationProfile, u"/ppt/charts/chartEx1.xml",
                 "application/vnd.ms-office.chartex+xml"},
        PartCase{PresentationProfile, u"/ppt/comments/comment1.xml", P "comments+xml"},
        PartCase{PresentationProfile, u"/ppt/commentAuthors.xml", P "commentAuthors+xml"},
        PartCase{PresentationProfile, u"/ppt/tags/tag3.xml", P "tags+xml"},
        PartCase{PresentationProfile, u"/docProps/core.xml",
                 "application/vnd.openxmlformats-package.core-properties+xml"},
        PartCase{PresentationProfile, u"/docProps/custom.xml",
                 "application/vnd.openxmlformats-officedocument.custom-properties+xml"},
        PartCase{PresentationProfile, u"/customXml/itemProps1.xml",
                 "application/vnd.openxmlformats-officedocument.customXmlProperties+xml"},
        PartCase{PresentationProfile, u"/xl/styles.xml", S "styles+xml"},
        PartCase{PresentationProfile, u"/customXml/item1.xml", kNone},
        PartCase{PresentationProfile, u"/docProps/thumbnail.jpeg", kNone},
        // Names equal but for letter case are one part to a reader.
        PartCase{PresentationProfile, u"/PPT/Presentation.XML", P "presentation.main+xml"}));

// Here the folder often decides, not the file name: colors1.xml is a diagram part under
// "/word/diagrams/" and a chart part under "/word/charts/", and document.xml has another type
// under "/word/glossary/". Close names in one folder must stay apart too, such as styles and
// stylesWithEffects, or footer2 and footnotes. The last two cases must find no row, although
// itemProps1.xml beside item1.xml does.
INSTANTIATE_TEST_SUITE_P(
    Document, PartTable,
    ::testing::Values(
        PartCase{DocumentProfile, u"/word/document.xml", W "document.main+xml"},
        PartCase{DocumentProfile, u"/word/glossary/document.xml", W "document.glossary+xml"},
        PartCase{DocumentProfile, u"/word/styles.xml", W "styles+xml"},
        PartCase{DocumentProfile, u"/word/stylesWithEffects.xml",
                 "application/vnd.ms-word.stylesWithEffects+xml"},
        PartCase{DocumentProfile, u"/word/webSettings.xml", W "webSettings+xml"},
        PartCase{DocumentProfile, u"/word/header1.xml", W "header+xml"},
        PartCase{DocumentProfile, u"/word/footer2.xml", W "footer+xml"},
        PartCase{DocumentProfile, u"/word/footnotes.xml", W "footnotes+xml"},
        PartCase{DocumentProfile, u"/word/diagrams/colors1.xml", D "diagramColors+xml"},
        PartCase{DocumentProfile, u"/word/diagrams/quickStyle1.xml", D "diagramStyle+xml"},
        PartCase{DocumentProfile, u"/word/diagrams/drawing1.xml",
                 "application/vnd.ms-office.drawingml.diagramDrawing+xml"},
        PartCase{DocumentProfile, u"/word/charts/chart1.xml", D "chart+xml"},
        PartCase{DocumentProfile, u"/word/charts/colors1.xml",
                 "application/vnd.ms-office.chartcolorstyle+xml"},
        PartCase{DocumentProfile, u"/word/charts/style1.xml",
                 "application/vnd.ms-office.chartstyle+xml"},
        PartCase{DocumentProfile, u"/customXml/itemProps1.xml",
                 "application/vnd.openxmlformats-officedocument.customXmlProperties+xml"},
        PartCase{DocumentProfile, u"/customXml/itemProps2.xml",
                 "application/vnd.openxmlformats-officedocument.customXmlProperties+xml"},
        PartCase{DocumentProfile, u"/word/theme/theme2.xml",
                 "application/vnd.openxmlformats-officedocument.theme+xml"},
        PartCase{DocumentProfile, u"/word/people.xml", "application/vnd.ms-word.people+xml"},
        PartCase{DocumentProfile, u"/word/vbaData.xml", "application/vnd.ms-word.vbaData+xml"},
        PartCase{DocumentProfile, u"/customXml/item1.xml", kNone},
        PartCase{DocumentProfile, u"/word/vmlDrawing1.vml", kNone}));

// Pairs that a loose fragment would mix up: a sheet under "/xl/worksheets/" and one under
// "/xl/chartsheets/", drawing1.xml under drawings and under diagrams, and the definition and
// records parts that share the pivotCache folder.
INSTANTIATE_TEST_SUITE_P(
    Workbook, PartTable,
    ::testing::Values(
        PartCase{WorkbookProfile, u"/xl/workbook.xml", S "sheet.main+xml"},
        PartCase{WorkbookProfile, u"/xl/worksheets/sheet12.xml", S "worksheet+xml"},
        PartCase{WorkbookProfile, u"/xl/sharedStrings.xml", S "sharedStrings+xml"},
        PartCase{WorkbookProfile, u"/xl/styles.xml", S "styles+xml"},
        PartCase{WorkbookProfile, u"/xl/calcChain.xml", S "calcChain+xml"},
        PartCase{WorkbookProfile, u"/xl/pivotTables/pivotTable1.xml", S "pivotTable+xml"},
        PartCase{WorkbookProfile, u"/xl/pivotCache/pivotCacheDefinition1.xml",
                 S "pivotCacheDefinition+xml"},
        PartCase{WorkbookProfile, u"/xl/pivotCache/pivotCacheRecords1.xml",
                 S "pivotCacheRecords+xml"},
        PartCase{WorkbookProfile, u"/xl/tables/table1.xml", S "table+xml"},
        PartCase{WorkbookProfile, u"/xl/queryTables/queryTable1.xml", S "queryTable+xml"},
        PartCase{WorkbookProfile, u"/xl/connections.xml", S "connections+xml"},
        PartCase{WorkbookProfile, u"/xl/charts/chart1.xml", D "chart+xml"},
        PartCase{WorkbookProfile, u"/xl/comments1.xml", S "comments+xml"},
        PartCase{WorkbookProfile, u"/xl/externalLinks/externalLink1.xml", S "externalLink+xml"},
        PartCase{WorkbookProfile, u"/xl/drawings/drawing1.xml",
                 "application/vnd.openxmlformats-officedocument.drawing+xml"},
        PartCase{WorkbookProfile, u"/xl/diagrams/drawing1.xml",
                 "application/vnd.ms-office.drawingml.diagramDrawing+xml"},
        PartCase{WorkbookProfile, u"/xl/chartsheets/sheet1.xml", S "chartsheet+xml"},
        PartCase{WorkbookProfile, u"/xl/theme/theme2.xml",
                 "application/vnd.openxmlformats-officedocument.theme+xml"},
        PartCase{WorkbookProfile, u"/xl/ctrlProps/ctrlProp1.xml",
                 "application/vnd.ms-excel.controlproperties+xml"},
        PartCase{WorkbookProfile, u"/customXml/item1.xml", kNone}));

// The trait may change the main part alone. In the presentation table only the "/ppt/presentation"
// row carries a second, macro-enabled type.
TEST(PartTable, MainPartOfAPackageWithVbaProjectIsMacroEnabled) {
    const PackageTraits vba{.hasVbaProject = true};
    // The optional is compared directly with the literal, so a lookup that finds nothing fails the
    // test as well.
    EXPECT_EQ(ContentTypeForPart(PresentationProfile(), u"/ppt/presentation.xml", vba),
              "application/vnd.ms-powerpoint.presentation.macroEnabled.main+xml");
    EXPECT_EQ(ContentTypeForPart(WorkbookProfile(), u"/xl/workbook.xml", vba),
              "application/vnd.ms-excel.sheet.macroEnabled.main+xml");
    EXPECT_EQ(ContentTypeForPart(DocumentProfile(), u"/word/document.xml", vba),
              "application/vnd.ms-word.document.macroEnabled.main+xml");
    // The counter-check: a slide in the same kind of package keeps its ordinary type.
    EXPECT_EQ(ContentTypeForPart(PresentationProfile(), u"/ppt/slides/slide1.xml", vba),
              P "slide+xml");
}

// Binary parts are looked up in a table of their own, by what their name contains.
TEST(PartTable, BinaryPartsByName) {
    EXPECT_EQ(ContentTypeForBinaryPart(PresentationProfile(), u"/ppt/activeX/activeX1.bin"),
              "application/vnd.ms-office.activeX");
    // The same file name yields a presentation type here and a spreadsheet type in the next check,
    // so this row cannot be shared between profiles.
    EXPECT_EQ(ContentTypeForBinaryPart(PresentationProfile(),
                                       u"/ppt/printerSettings/printerSettings1.bin"),
              P "printerSettings");
    EXPECT_EQ(
        ContentTypeForBinaryPart(WorkbookProfile(), u"/xl/printerSettings/printerSettings1.bin"),
        S "printerSettings");
    EXPECT_EQ(ContentTypeForBinaryPart(DocumentProfile(), u"/word/embeddings/oleObject1.bin"),
              "application/vnd.openxmlformats-officedocument.oleObject");
    EXPECT_EQ(ContentTypeForBinaryPart(PresentationProfile(), u"/ppt/vbaProject.bin"),
              "application/vnd.ms-office.vbaProject");
}

// Every profile: a fragment that another row's fragment contains must come
// first, or the other row can never match that part.
TEST(PartTable, NoRowIsShadowedByAnEarlierOne) {
    // Pointers, because a braced list cannot hold references and the profiles need not be copied.
    for (const auto* profile : {&PresentationProfile(), &DocumentProfile(), &WorkbookProfile()}) {
        const auto rows = profile->partTable;
        for (size_t later = 0; later < rows.size(); ++later) {
            // Each row is compared with all the rows before it, since only an earlier row can take
            // a part away from it.
            for (size_t earlier = 0; earlier < later; ++earlier) {
                // If the earlier fragment occurs inside the later one, every name that contains
                // the later also contains the earlier. With "/ppt/theme/theme" placed before
                // "/ppt/theme/themeOverride", a theme override would be typed as a theme.
                const bool shadowed =
                    rows[later].fragment.find(rows[earlier].fragment) != std::u16string_view::npos;
                // An overlap between rows of equal type changes no answer and is allowed. EXPECT
                // rather than ASSERT lets one run report all the clashing pairs, each with its row
                // numbers and fragments.
                EXPECT_FALSE(shadowed && rows[later].contentType != rows[earlier].contentType)
                    << profile->name << ": row " << later << " ("
                    << platform::Utf16ToUtf8(rows[later].fragment) << ") is shadowed by row "
                    << earlier << " (" << platform::Utf16ToUtf8(rows[earlier].fragment) << ")";
            }
        }
    }
}

}  // namespace
}  // namespace mendora
