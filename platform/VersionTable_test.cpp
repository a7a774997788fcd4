// VersionTable_test.cpp -- version texts by template: fields, missing keys, hostile templates
#include "VersionTable.h"

#include <gtest/gtest.h>

#include "Utf16.h"

namespace platform {
namespace {

// Each case pairs a query template with the text QueryVersionText must return for it, the empty
// string standing for no text found. The parameterised suite runs the whole path: fill the two
// fields, look the query up, return the first hit. The plain tests below check the steps apart:
// how FormatVersionQuery treats '%' sequences and the length limit, and whether the translation
// table, the file version and the build's version agree.
struct QueryCase {
    const char16_t* queryTemplate;
    const char16_t* expected;
};

// gtest calls this to name the parameter when a case fails. Without it the struct's raw bytes
// would be printed, which here are two pointers.
std::ostream& operator<<(std::ostream& os, const QueryCase& c) {
    return os << '"' << Utf16ToUtf8(c.queryTemplate) << '"';
}

class VersionQuery : public ::testing::TestWithParam<QueryCase> {};

TEST_P(VersionQuery, GivesTheTextOrNothing) {
    // Both sides become UTF-8 std::strings, so the comparison is by content and a failure prints
    // readable text.
    EXPECT_EQ(Utf16ToUtf8(QueryVersionText(GetParam().queryTemplate)),
              Utf16ToUtf8(GetParam().expected));
}

// The lower-case productname and the upper-case 080404B0 succeed because names compare without
// regard to ASCII case, and the latter also lacks the leading separator. The 040904b0 path fails
// although its key exists, since the table has no such translation.
INSTANTIATE_TEST_SUITE_P(
    Templates, VersionQuery,
    ::testing::Values(QueryCase{u"\\StringFileInfo\\%04x%04x\\FileDescription",
                                u"Corvalen Powerpoint Repair Refixa"},
                      QueryCase{u"\\StringFileInfo\\%04x%04x\\FileVersion", u"3.0.2.2"},
                      QueryCase{u"\\StringFileInfo\\%04x%04x\\ProductVersion", u"20.4.24.1"},
                      QueryCase{u"\\StringFileInfo\\%04x%04x\\OriginalFilename", u"Mendora.exe"},
                      QueryCase{u"\\StringFileInfo\\%04x%04x\\productname",
                                u"Corvalen Powerpoint Repair Refixa"},
                      // No fields: the fixed path is asked for as it stands.
                      QueryCase{u"\\StringFileInfo\\080404b0\\InternalName",
                                u"Corvalen Powerpoint Repair Refixa"},
                      QueryCase{u"StringFileInfo\\080404B0\\FileVersion", u"3.0.2.2"},
                      // Keys and blocks the table lacks.
                      QueryCase{u"\\StringFileInfo\\%04x%04x\\Comments", u""},
                      QueryCase{u"\\StringFileInfo\\040904b0\\FileVersion", u""},
                      QueryCase{u"\\StringFileInfo\\%04x%04x", u""},
                      QueryCase{u"\\VarFileInfo\\Translation", u""}, QueryCase{u"\\", u""},
                      QueryCase{u"", u""},
                      // Only the first two "%04x" are fields; every other '%' is text.
                      QueryCase{u"\\StringFileInfo\\%04x%04x\\%04x", u""},
                      QueryCase{u"\\StringFileInfo\\%s%s%s%n\\FileVersion", u""},
                      QueryCase{u"\\StringFileInfo\\%04x%04x\\FileVersion%", u""},
                      QueryCase{u"\\StringFileInfo\\%x%x\\FileVersion", u""}));

TEST(VersionTable, OnlyTheFirstTwoFieldsAreFilledAndOtherDirectivesStayText) {
    const VersionTranslation t{0x0804, 0x04B0};
    // 0x0804 becomes "0804" and 0x04B0 becomes "04b0": leading zeros are kept, the digits are
    // lower case, and the third field has no value left to take.
    EXPECT_EQ(FormatVersionQuery(u"%04x%04x%04x", t), u"080404b0%04x");
    EXPECT_EQ(FormatVersionQuery(u"%s %d %n %p %% %08x %4x", t), u"%s %d %n %p %% %08x %4x");
    // "%%" is no escape here. The first '%' does not start a "%04x" and is copied; the one after
    // it does and takes the language, which gives "%0804".
    EXPECT_EQ(FormatVersionQuery(u"%%04x|%04x", t), u"%0804|04b0");
    EXPECT_EQ(FormatVersionQuery(u"no fields", t), u"no fields");
    // A field cut off by the end of the template is text too, so the match must not look past the
    // end.
    EXPECT_EQ(FormatVersionQuery(u"%04", t), u"%04");
}

// The fixed part is 25 characters: 16 for "\StringFileInfo\", 8 for the two fields and 1 for the
// separator. With 234 more that makes 259, the longest query that fits with its terminator.
TEST(VersionTable, QueryLongerThanTheBufferIsSkipped) {
    const VersionTranslation t{0x0804, 0x04B0};
    // 259 characters fit; the fields grow by nothing ("%04x" is four as well).
    const std::u16string fits = u"\\StringFileInfo\\%04x%04x\\" + std::u16string(234, u'k');
    ASSERT_EQ(fits.size(), 259u);
    EXPECT_EQ(FormatVersionQuery(fits, t)->size(), 259u);
    // One more character makes 260, which leaves no room for the terminator. The result is
    // refused, not shortened.
    EXPECT_EQ(FormatVersionQuery(fits + u"k", t), std::nullopt);
    // A long tail after a real key does not reach the key either.
    const std::u16string overlong =
        u"\\StringFileInfo\\%04x%04x\\FileVersion" + std::u16string(100000, u'%');
    // Cutting the query to the buffer's size would still not give a known key; what is checked
    // here is that a refused format ends as the empty string.
    EXPECT_EQ(QueryVersionText(overlong), u"");
}

TEST(VersionTable, OneTranslationAndTheFileVersionAgree) {
    // An ASSERT, because the next lines index element 0.
    ASSERT_EQ(VersionTranslations().size(), 1u);
    EXPECT_EQ(VersionTranslations()[0].language, 0x0804);
    EXPECT_EQ(VersionTranslations()[0].codePage, 0x04B0);
    EXPECT_EQ(Utf16ToUtf8(QueryVersionText(kFileVersionQuery)), kFileVersion);
    // The build passes its version in as a macro, so raising one of the two without the other
    // fails here.
    EXPECT_STREQ(MENDORA_PROJECT_VERSION, kFileVersion) << "the build names another version";
    EXPECT_FALSE(QueryVersionText(u"\\StringFileInfo\\%04x%04x\\LegalCopyright").empty());
    EXPECT_FALSE(QueryVersionText(u"\\StringFileInfo\\%04x%04x\\CompanyName").empty());
}

}  // namespace
}  // namespace platform
