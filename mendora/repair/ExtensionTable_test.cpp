// ExtensionTable_test.cpp -- the content type of each extension, and the sniffed media types
#include "ExtensionTable.h"

#include <gtest/gtest.h>

namespace mendora {
namespace {

// One row of the suite below: an extension as a package might spell it, without its dot, and the
// exact string the lookup must return for it.
struct ExtensionCase {
    std::u16string extension;
    std::string contentType;
};
// GoogleTest finds this by argument-dependent lookup and prints the extension when a case fails.
// Each UTF-16 unit is cut to one char, which keeps the text intact only for ASCII extensions.
void PrintTo(const ExtensionCase& c, std::ostream* os) {
    *os << std::string(c.extension.begin(), c.extension.end());
}

class ExtensionRule : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(ExtensionRule, GivesTheContentType) {
    ExtensionCodes codes;
    InitExtensionTable(codes);
    EXPECT_EQ(ContentTypeForExtension(codes, GetParam().extension), GetParam().contentType);
}

// Some rows tell the table from the image rule: "tmp" must give "image/png", where the rule would
// give "image/tmp", while "xyz" is expected to take the rule. "PNG" and "Jpg" check that letter
// case is ignored.
INSTANTIATE_TEST_SUITE_P(
    Table, ExtensionRule,
    ::testing::Values(
        ExtensionCase{u"png", "image/png"}, ExtensionCase{u"jpeg", "image/jpeg"},
        ExtensionCase{u"jpg", "image/jpeg"}, ExtensionCase{u"svg", "image/svg+xml"},
        ExtensionCase{u"emf", "image/x-emf"}, ExtensionCase{u"wmf", "image/x-wmf"},
        ExtensionCase{u"PNG", "image/png"}, ExtensionCase{u"Jpg", "image/jpeg"},
        ExtensionCase{u"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        ExtensionCase{u"docx",
                      "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        ExtensionCase{u"xls", "application/vnd.ms-excel"},
        ExtensionCase{u"doc", "application/msword"},
        ExtensionCase{u"ppt", "application/vnd.ms-powerpoint"},
        ExtensionCase{u"vml", "application/vnd.openxmlformats-officedocument.vmlDrawing"},
        ExtensionCase{u"svg+xml", "image/svg+xml"}, ExtensionCase{u"tmp", "image/png"},
        ExtensionCase{u"mp4", "video/mp4"}, ExtensionCase{u"mp3", "audio/mpeg"},
        ExtensionCase{u"wav", "audio/wav"}, ExtensionCase{u"wdp", "image/vnd.ms-photo"},
        ExtensionCase{u"pdf", "application/pdf"}, ExtensionCase{u"tiff", "image/tiff"},
        ExtensionCase{u"fntdata", "application/x-fontdata"},
        ExtensionCase{u"sigs", "application/vnd.openxmlformats-package.digital-signature-origin"},
        ExtensionCase{u"xyz", "image/xyz"}));

TEST(ExtensionTable, HoldsTheRowsWithTheirCodes) {
    ExtensionCodes codes;
    InitExtensionTable(codes);
    // A row added to or dropped from the table must change this count too.
    EXPECT_EQ(codes.size(), 24u);
    EXPECT_EQ(codes.at(u"jpeg"), 0);
    EXPECT_EQ(codes.at(u"bin"), 6);
    EXPECT_EQ(codes.at(u"vml"), 23);
}

TEST(ExtensionTable, SniffsImagesByTheirFirstBytes) {
    std::string emf(44, '\0');
    emf[0] = 1;
    // The signature fills bytes 40 to 43, so the 44-byte buffer ends exactly where it does.
    emf.replace(40, 4, " EMF");
    EXPECT_EQ(SniffImageType("\x89PNG\r\n\x1a\n...."), "image/png");
    EXPECT_EQ(SniffImageType("\xFF\xD8\xFF\xE0"), "image/jpeg");
    EXPECT_EQ(SniffImageType("GIF89a"), "image/gif");
    EXPECT_EQ(SniffImageType(emf), "image/x-emf");
    // A literal is measured up to its first zero byte, so only the four bytes before the zeros are
    // passed.
    EXPECT_EQ(SniffImageType("\xD7\xCD\xC6\x9A\0\0"), "image/x-wmf");
    // The explicit length 6 keeps the embedded zero bytes; as a plain literal the text would end
    // after its first byte.
    EXPECT_EQ(SniffImageType(std::string("\x01\0\x09\0\0\x03", 6)), "image/x-wmf");
    EXPECT_EQ(SniffImageType("<?xml"), "");
    EXPECT_EQ(SniffImageType(""), "");
}

}  // namespace
}  // namespace mendora
