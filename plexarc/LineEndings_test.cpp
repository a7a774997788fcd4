// LineEndings_test.cpp -- a package sent as text comes back entry by entry; one that was not is
// left alone
#include "LineEndings.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <random>

#include "testing/DocumentText.h"
#include "testing/LineEndingText.h"
#include "testing/SalvageFixture.h"
#include "testing/ZipBytes.h"

namespace plexarc {
namespace {

using testing::ZipBytes;

class LineEndings : public testing::SalvageFixture {};

std::string ToCrlf(const std::string& bytes) {
    std::string out;
    for (const char c : bytes) {
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}

// Parts with line feeds of their own, lone and after CR, stored and deflated.
ZipBytes Package() {
    ZipBytes zip;
    zip.File("[Content_Types].xml", "<Types>\n</Types>\r\n");
    zip.File("word/document.xml", testing::DocumentText(300) + "\n\r\n\n");
    zip.File("word/media/image1.bin", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(900, '\n'))
        .Stored();
    zip.File("notes.txt", "one\r\ntwo\nthree\r\n").Stored();
    return zip;
}

TEST_F(LineEndings, ConvertedPackageComesBackWhole) {
    const std::string sound = Package().Bytes();
    const std::string converted = ToCrlf(sound);
    ASSERT_NE(converted.size(), sound.size());
    ASSERT_TRUE(Salvage(converted));
    EXPECT_NE(RecordText().find("\nrestored crlf\n"), std::string::npos) << RecordText();
    EXPECT_EQ(RecordLines("whole"), 4u) << RecordText();
    EXPECT_EQ(Extracted("word/document.xml"), testing::DocumentText(300) + "\n\r\n\n");
    EXPECT_EQ(Extracted("notes.txt"), "one\r\ntwo\nthree\r\n");
}

// A package whose directory is where its end says is never restored, even
// when every line feed in it follows a CR; nor is one that merely lost its
// end, when its bytes hold lone line feeds.
TEST_F(LineEndings, OtherPackagesAreLeftAsTheyAre) {
    ZipBytes crlfOnly;
    for (int i = 0; i < 12; ++i) {
        crlfOnly.File("part" + std::to_string(i) + ".txt", "line\r\nline\r\n").Stored();
    }
    const std::string cut = Package().Bytes(ZipBytes::kNoDirectory);
    for (const std::string& bytes : {crlfOnly.Bytes(), cut}) {
        ASSERT_TRUE(Salvage(bytes));
        EXPECT_EQ(RecordText().find("restored"), std::string::npos) << RecordText();
    }
    EXPECT_EQ(RecordLines("whole"), 4u) << "the cut package's entries are whole as they are";
}

// A document whose deflated data holds exactly one CR LF pair.
std::string DocumentWhoseDataHoldsOnePair() {
    for (int paragraphs = 300;; ++paragraphs) {
        const std::string text = testing::DocumentText(paragraphs);
        const std::string data = testing::Deflate(text);
        if (data.size() - testing::ToLf(data).size() == 1) {
            return text;
        }
    }
}

// The other way: every CR LF written as LF. The lost CRs go back where each
// entry's CRC proves them, the stored one's and the deflated one's.
TEST_F(LineEndings, PackageThatLostItsCarriageReturnsComesBackWhole) {
    const std::string document = DocumentWhoseDataHoldsOnePair();
    ZipBytes zip;
    zip.File("[Content_Types].xml", "<Types>\n</Types>");
    zip.File("word/document.xml", document);
    zip.File("notes.txt", std::string(500, 'n') + "\none\r\ntwo\n" + std::string(300, 't'))
        .Stored();
    // Padding after the end record, as some writers leave, stays as it is.
    const std::string sound = zip.Bytes() + std::string(6, '\0');
    const std::string converted = testing::ToLf(sound);
    ASSERT_EQ(sound.size() - converted.size(), 2u)
        << "one pair in each part's data, none elsewhere";
    ASSERT_TRUE(Salvage(converted));
    EXPECT_NE(RecordText().find("\nrestored lf\n"), std::string::npos) << RecordText();
    EXPECT_EQ(RecordLines("whole"), 3u) << RecordText();
    EXPECT_EQ(Extracted("word/document.xml"), document);
}

// Pictures whose lost CRs no search places spend what they may, but the
// entries after them keep their own share: a document behind them comes back
// whole (it was left with none of the package's budget, and damaged).
TEST_F(LineEndings, EntriesAfterOnesThatCannotBePlacedKeepTheirShare) {
    const std::string document = DocumentWhoseDataHoldsOnePair();
    std::mt19937 random(9);
    ZipBytes zip;
    zip.File("[Content_Types].xml", "<Types>\n</Types>");
    for (int picture = 0; picture < 6; ++picture) {
        std::string noise(48 * 1024, '\0');
        for (char& c : noise) {
            c = char(random() % 64 == 0 ? '\n' : 'a' + random() % 26);
        }
        for (int pair = 0; pair < 5; ++pair) {
            noise.replace(size_t(3000 + 9000 * pair), 2, "\r\n");
        }
        // Deflated at level 0: stored blocks, the pairs in the data as they are.
        zip.File("media/picture" + std::to_string(picture) + ".bin", noise)
            .Data(testing::Deflate(noise, 0));
    }
    zip.File("word/document.xml", document);
    const std::string converted = testing::ToLf(zip.Bytes());
    ASSERT_TRUE(Salvage(converted));
    EXPECT_NE(RecordText().find("\nrestored lf\n"), std::string::npos) << RecordText();
    EXPECT_EQ(Extracted("word/document.xml"), document);
}

TEST(UndoCrlf, WritesEveryCrLfBackAsLf) {
    const std::string converted = "PK\3\4\r\n\r\r\nx\r\r";
    platform::testing::ScratchFolder dir;
    ASSERT_TRUE(platform::WriteWholeFile(dir / "in", converted));
    const platform::UniqueFd in = platform::OpenRegularFile(dir / "in");
    const std::string outPath = dir / "out";
    platform::UniqueFd out(::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600));
    EXPECT_EQ(UndoCrlf(in.Get(), converted.size(), out.Get()), 10u);
    EXPECT_EQ(platform::ReadWholeFile(outPath), std::string("PK\3\4\n\r\nx\r\r"));
    EXPECT_EQ(LooksConverted(in.Get(), converted.size()), LineEndingConversion::kToCrlf)
        << "every 0A after a 0D";
    const std::string loneLineFeed = converted + "y\n";
    ASSERT_TRUE(platform::WriteWholeFile(dir / "lone", loneLineFeed));
    const platform::UniqueFd lone = platform::OpenRegularFile(dir / "lone");
    EXPECT_NE(LooksConverted(lone.Get(), loneLineFeed.size()), LineEndingConversion::kToCrlf);
}

}  // namespace
}  // namespace plexarc
