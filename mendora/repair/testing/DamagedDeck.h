// DamagedDeck.h -- a small presentation damaged so that each of its parts meets another fate (test
// support)
#pragma once

#include <string>

#include "plexarc/testing/ZipBytes.h"

namespace mendora::testing {

inline const char kDeckRootRels[] =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/officeDocument\" Target=\"ppt/presentation.xml\"/></Relationships>";

inline std::string DeckSlide(const std::string& body) {
    return "<p:sld xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\">" + body +
           "</p:sld>";
}

// No content types (rebuilt); a slide whose deflate stream is broken (left
// out, and the presentation's relationship and list item naming it go); a
// slide the presentation names that is not in the package (missing); a
// slide its writer left malformed (closed); an image whose data fails its CRC
// (damaged); a last part of 4000 bytes the end of the file cuts after 3000
// (cut). The rest is whole.
inline std::string OneOfEachFate() {
    using plexarc::testing::ZipBytes;
    ZipBytes zip;
    zip.File("_rels/.rels", kDeckRootRels);
    zip.File("ppt/presentation.xml",
             "<p:presentation "
             "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\" "
             "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
             "<p:sldIdLst><p:sldId id=\"256\" r:id=\"rId2\"/><p:sldId id=\"257\" r:id=\"rId3\"/>"
             "</p:sldIdLst></p:presentation>");
    zip.File("ppt/_rels/presentation.xml.rels",
             "<Relationships "
             "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
             "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
             "2006/relationships/slide\" Target=\"slides/slide1.xml\"/>"
             "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
             "2006/relationships/slide\" Target=\"slides/slide2.xml\"/>"
             "<Relationship Id=\"rId4\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
             "2006/relationships/slide\" Target=\"slides/slide4.xml\"/></Relationships>");
    zip.File("ppt/slides/slide1.xml", DeckSlide("<p:cSld/>"));
    zip.File("ppt/slides/slide2.xml", DeckSlide("")).Data("\xff\xff\xff\xff not a deflate stream");
    zip.File("ppt/slides/slide3.xml", DeckSlide("<p:cSld><p:spTree></p:cSld>"));
    zip.File("ppt/media/image1.png", std::string(500, 'p')).Stored().BadCrc();
    zip.File("ppt/media/image2.bin", std::string(4000, 'i')).Stored();
    std::string bytes = zip.Bytes(ZipBytes::kNoDirectory);
    bytes.resize(bytes.size() - 1000);
    return bytes;
}

}  // namespace mendora::testing
