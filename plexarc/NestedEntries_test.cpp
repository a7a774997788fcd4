// NestedEntries_test.cpp -- a package embedded in an entry whose header the damage took is not
// taken for the package's own entries, and does not end the scan
#include "NestedEntries.h"

#include <gtest/gtest.h>

#include "testing/SalvageFixture.h"
#include "testing/ZipBytes.h"

namespace plexarc {
namespace {

using testing::ZipBytes;

class NestedEntries : public testing::SalvageFixture {};

TEST_F(NestedEntries, EmbeddedPackageBehindALostHeaderStaysInside) {
    ZipBytes workbook;
    workbook.File("docProps/app.xml", "<Properties>the workbook's</Properties>");
    workbook.File("xl/workbook.xml", "<workbook/>");
    ZipBytes deck;
    deck.File("ppt/presentation.xml", "<presentation/>");
    deck.File("ppt/embeddings/Book1.xlsx", workbook.Bytes()).Stored();
    deck.File("docProps/app.xml", "<Properties>the deck's</Properties>");
    deck.File("ppt/presProps.xml", "<presProps/>");
    std::string bytes = deck.Bytes();
    // The embedded workbook's own local header: zeroed, as a lost block leaves it.
    const size_t header = bytes.find("ppt/embeddings/Book1.xlsx") - 30;
    ASSERT_EQ(bytes.substr(header, 4), "PK\3\4");
    bytes.replace(header, 30, std::string(30, '\0'));
    ASSERT_TRUE(Salvage(bytes));
    EXPECT_EQ(Extracted("docProps/app.xml"), "<Properties>the deck's</Properties>") << RecordText();
    EXPECT_EQ(Extracted("ppt/presProps.xml"), "<presProps/>")
        << "the scan went on past the embedded end";
    EXPECT_EQ(RecordText().find("xl/workbook.xml"), std::string::npos) << RecordText();
    EXPECT_NE(RecordText().find("absent"), std::string::npos) << "the lost entry is named missing";
}

}  // namespace
}  // namespace plexarc
