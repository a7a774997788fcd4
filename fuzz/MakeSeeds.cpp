// MakeSeeds.cpp -- write the fuzzer's starting corpus: small packages, sound and damaged
//
//   fuzz_make_seeds DIR     writes DIR/<name>.bin for every seed below
//
// The seeds are built in code, byte for byte the same on every run, so that no
// generated corpus needs to be kept in the repository. Each one reaches a part
// of the salvage that random bytes would take long to find: a sound package,
// cuts at awkward places, streamed entries (deflated and stored, with and
// without a descriptor signature, 32- and 64-bit sizes), embedded packages,
// damaged sizes, unknown methods, names that try to leave the folder or are
// not UTF-8, inputs crafted to make one step cost the square of their size, and
// bookkeeping parts that are in each other's way, refused by strict readers, or
// huge once inflated.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "testing/CraftedPackages.h"
#include "testing/ZipBytes.h"

namespace {

using plexarc::testing::PutLe32;
using plexarc::testing::ZipBytes;

std::string Slide(int n) {
    std::string s = "<p:sld><p:cSld><p:spTree>";
    for (int i = 0; i < n; ++i) {
        s += "<p:sp><a:t>text " + std::to_string(i) + "</a:t></p:sp>";
    }
    return s + "</p:spTree></p:cSld></p:sld>";
}

// The parts of a one-slide presentation, in the order a writer stores them.
ZipBytes& AddPresentation(ZipBytes& zip) {
    zip.File("[Content_Types].xml", "<Types><Default Extension=\"xml\"/></Types>");
    zip.File("_rels/.rels",
             "<Relationships><Relationship Target=\"ppt/presentation.xml\"/>"
             "</Relationships>");
    zip.File("ppt/presentation.xml", "<p:presentation><p:sldIdLst/></p:presentation>");
    zip.File("ppt/slides/slide1.xml", Slide(20));
    return zip;
}

std::string Presentation() {
    ZipBytes zip;
    return AddPresentation(zip).Bytes();
}

// A ZIP64 data descriptor: signature, CRC-32, both sizes in 8 bytes.
std::string Descriptor64(const std::string& data) {
    std::string out;
    PutLe32(out, 0x08074b50);
    PutLe32(out, plexarc::testing::Crc(data));
    for (int i = 0; i < 2; ++i) {
        PutLe32(out, uint32_t(data.size()));
        PutLe32(out, 0);
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> Seeds() {
    std::vector<std::pair<std::string, std::string>> seeds;
    const std::string sound = Presentation();
    seeds.emplace_back("sound-presentation", sound);
    {
        ZipBytes zip;
        seeds.emplace_back("no-central-directory",
                           AddPresentation(zip).Bytes(ZipBytes::kNoDirectory));
    }
    // Cut inside the second header, inside a name, inside deflated data and
    // inside the central directory.
    for (size_t cut : {size_t(20), size_t(90), size_t(140), sound.size() / 2, sound.size() - 30}) {
        seeds.emplace_back("truncated-at-" + std::to_string(cut), sound.substr(0, cut));
    }
    {
        ZipBytes zip;
        zip.File("ppt/slides/slide1.xml", Slide(30)).WithDescriptor();
        zip.File("ppt/slides/slide2.xml", Slide(5)).WithDescriptor(false);
        zip.File("docProps/app.xml", "<Properties/>");
        seeds.emplace_back("descriptor-deflated", zip.Bytes());
    }
    {
        ZipBytes zip;
        zip.File("ppt/media/image1.png", std::string("\x89PNG\r\n\x1a\n", 8) + "IHDR data")
            .Stored()
            .WithDescriptor();
        zip.File("ppt/media/image2.bin", "no signature before the CRC")
            .Stored()
            .WithDescriptor(false);
        zip.File("ppt/slides/slide1.xml", Slide(3));
        seeds.emplace_back("descriptor-stored", zip.Bytes(ZipBytes::kNoDirectory));
    }
    {
        const std::string data = "stored bytes with a 64-bit descriptor";
        ZipBytes zip;
        zip.File("ppt/media/media1.bin", data).Stored().Flags(0x0008).DeclareSizes(0, 0);
        zip.Raw(Descriptor64(data));
        zip.File("ppt/slides/slide1.xml", Slide(2));
        seeds.emplace_back("descriptor-stored-zip64", zip.Bytes());
    }
    {
        ZipBytes zip;
        zip.File("[Content_Types].xml", "<Types/>").Zip64();
        zip.File("ppt/media/image1.png", std::string(300, '\x89')).Stored().Zip64();
        zip.File("ppt/slides/slide1.xml", Slide(20)).Zip64();
        seeds.emplace_back("zip64-sizes", zip.Bytes());
        ZipBytes streamed;
        streamed.File("ppt/media/image1.png", std::string(300, '\x89')).Stored().Zip64();
        streamed.WithDescriptor();
        streamed.File("ppt/slides/slide1.xml", Slide(20)).Zip64().WithDescriptor();
        seeds.emplace_back("zip64-streamed", streamed.Bytes());
    }
    {
        // A stored descriptor entry whose data holds a descriptor-like run and a
        // header signature before its real end.
        std::string data = "before";
        PutLe32(data, 0x04034b50);
        PutLe32(data, 0x08074b50);
        data += "after";
        ZipBytes zip;
        zip.File("ppt/media/tricky.bin", data).Stored().WithDescriptor();
        zip.File("ppt/slides/slide1.xml", Slide(2));
        seeds.emplace_back("descriptor-stored-signatures-inside", zip.Bytes());
    }
    {
        ZipBytes inner;
        inner.File("xl/workbook.xml", "<workbook/>");
        inner.File("[Content_Types].xml", "<Types/>");
        ZipBytes zip;
        AddPresentation(zip);
        zip.File("ppt/embeddings/Microsoft_Excel_Worksheet.xlsx", inner.Bytes()).Stored();
        zip.File("ppt/embeddings/oleObject1.zip", inner.Bytes()).Stored();
        zip.File("ppt/embeddings/macro.xlsm", inner.Bytes()).Stored().WithDescriptor();
        zip.File("ppt/slides/slide2.xml", Slide(4));
        seeds.emplace_back("embedded-packages-stored", zip.Bytes());
    }
    {
        ZipBytes zip;
        zip.File("good.xml", "<g/>");
        for (const char* name : {"../x.xml", "/abs.xml", "..\\x.xml", "ppt\\slides\\slide1.xml",
                                 "a/../../b.xml", "./c.xml", "", "//d.xml", "e/./f.xml"}) {
            zip.File(name, "<evil/>");
        }
        zip.File(std::string("safe.xml\0/../../z.xml", 21), "<nul/>");
        zip.File("after.xml", "<a/>");
        seeds.emplace_back("hostile-names", zip.Bytes());
    }
    {
        // Names of thousands of bytes: one deep, one long without separators.
        std::string deep;
        for (int i = 0; i < 3000; ++i) {
            deep += "d/";
        }
        ZipBytes zip;
        zip.File(deep + "x.xml", "<deep/>");
        zip.File(std::string(6000, 'n') + ".xml", "<long/>");
        zip.File("after.xml", "<a/>");
        seeds.emplace_back("long-names", zip.Bytes());
    }
    {
        ZipBytes zip;
        zip.Folder("ppt/");
        zip.File("ppt", "a file where a folder was");
        zip.File("ppt/slides/slide1.xml", Slide(1));
        zip.File("ppt/slides/slide1.xml", Slide(2));
        zip.Folder("ppt/slides/slide1.xml/");
        seeds.emplace_back("files-and-folders-collide", zip.Bytes());
    }
    {
        ZipBytes zip;
        zip.File("short.xml", Slide(10)).DeclareSizes(40, 30);
        zip.File("long.xml", Slide(10)).DeclareSizes(60, 5000);
        zip.File("bad-crc.bin", "stored, CRC off by one bit").Stored().BadCrc();
        zip.File("method12.xml", "bzip2?").Method(12).DeclareSizes(6, 300).Data("BZh91A");
        zip.File("stored-long.bin", "abc").Stored().DeclareSizes(3, 100000);
        zip.File("ppt/slides/slide1.xml", Slide(2));
        seeds.emplace_back("damaged-sizes", zip.Bytes());
    }
    {
        ZipBytes zip;
        zip.Raw("junk before the first header PK\x01\x02 PK");
        zip.File("a.xml", "<a/>");
        zip.Raw(std::string("PK\x05\x06", 4) + std::string(18, '\0'));
        zip.File("after-end-record.xml", "<b/>");
        seeds.emplace_back("junk-and-early-end-record", zip.Bytes(ZipBytes::kNoDirectory));
    }
    {
        ZipBytes zip;
        zip.File("ppt/slides/slide1.xml", Slide(8)).Data(std::string("\xff\xff\xff garbage", 11));
        zip.File("ppt/slides/slide2.xml", Slide(8))
            .Extra(std::string("\x01\x00\x10\x00", 4) + std::string(16, '\x7f'));
        seeds.emplace_back("corrupt-deflate-and-extra", zip.Bytes());
    }
    {
        // An embedded package stored under a name that does not say so, one
        // byte of it changed: its CRC fails, the host's next header proves
        // where it ends.
        ZipBytes inner;
        inner.File("[Content_Types].xml", "<Types>embedded</Types>").Stored();
        inner.File("xl/workbook.xml", "<workbook/>");
        std::string embedded = inner.Bytes();
        embedded[embedded.find("embedded")] ^= 0x01;
        ZipBytes zip;
        AddPresentation(zip);
        zip.File("ppt/embeddings/oleObject1.bin", inner.Bytes()).Stored().Data(embedded);
        zip.File("ppt/slides/slide2.xml", Slide(4));
        seeds.emplace_back("embedded-package-one-byte-changed", zip.Bytes());
    }
    seeds.emplace_back("descriptor-like-runs", plexarc::testing::DescriptorLikeRuns(60000));
    seeds.emplace_back("streamed-headers-without-descriptors",
                       plexarc::testing::StreamedHeadersWithoutDescriptors(20000));
    seeds.emplace_back("deep-names", plexarc::testing::DeepNames(8, 2000));
    {
        // Names that look like UTF-8 to a lax test but are not: overlong forms,
        // a surrogate, a value past U+10FFFF; and one that is.
        ZipBytes zip;
        for (const char* name :
             {"ppt/\xC0\xAF.xml", "ppt/\xE0\x80\xAF.xml", "ppt/\xED\xA0\x80.xml",
              "ppt/\xF4\x90\x80\x80.xml", "ppt/\xC0\xAF/", "ppt/caf\xC3\xA9.xml"}) {
            zip.File(name, "<n/>");
        }
        seeds.emplace_back("names-not-quite-utf8", zip.Bytes());
    }
    {
        // Bookkeeping parts in each other's way, a package-level folder entry
        // where a part should be, names without extensions, a top-level
        // Thumbs.db, parts stored in another letter case.
        ZipBytes zip;
        zip.Folder("[Content_Types].xml/");
        zip.File("_rels", "a file where the folder should be");
        zip.File("ppt.d/media/image2", "\x89PNG\r\n\x1a\n");
        zip.File("Thumbs.db", "thumbs");
        zip.File("xl/WorkBook.xml", "<workbook/>");
        zip.File("xl/STYLES.XML", "<styleSheet/>");
        zip.File("word/glossary/document.xml", "<w:glossaryDocument/>");
        seeds.emplace_back("parts-in-the-way", zip.Bytes());
    }
    {
        // Relationships that readers refuse though a lax parser takes them: an
        // internal subset, an undefined entity, a name starting with ":".
        ZipBytes zip;
        zip.File("[Content_Types].xml",
                 "<?xml version=\"1.0\"?><!DOCTYPE T [<!ENTITY e \"x\">]><Types/>");
        zip.File("_rels/.rels", "<Relationships>&undefined;<:r/></Relationships>");
        zip.File("ppt/presentation.xml", "<p:presentation/>");
        seeds.emplace_back("bookkeeping-parts-readers-refuse", zip.Bytes());
    }
    {
        // A [Content_Types].xml that inflates to a great many empty elements.
        std::string many;
        for (int i = 0; i < 200000; ++i) {
            many += "<a/>";
        }
        ZipBytes zip;
        zip.File("[Content_Types].xml", "<Types>" + many + "</Types>");
        zip.File("ppt/presentation.xml", "<p:presentation/>");
        seeds.emplace_back("content-types-of-many-elements", zip.Bytes());
    }
    return seeds;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    for (const auto& [name, bytes] : Seeds()) {
        const std::string path = std::string(argv[1]) + "/" + name + ".bin";
        FILE* f = std::fopen(path.c_str(), "wb");
        const bool written =
            f != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        if (f == nullptr || std::fclose(f) != 0 || !written) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
