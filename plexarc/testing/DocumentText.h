// DocumentText.h -- the text of a word processor's part, and damage to its deflate stream (test
// support)
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>

namespace plexarc::testing {

// Paragraphs of words drawn from a small vocabulary with numbers among them,
// as a document's part holds them: its deflate stream has literals and
// matches near and far alike. The same count gives the same text.
inline std::string DocumentText(size_t paragraphs) {
    static const char* kWords[] = {"river",   "stone", "Chapter", "light", "under",   "seven",
                                   "harbour", "quiet", "north",   "table", "morning", "glass"};
    std::string s =
        "<?xml version=\"1.0\"?><w:document "
        "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
    uint32_t seed = 12345;
    for (size_t p = 0; p < paragraphs; ++p) {
        s += "<w:p><w:r><w:t>";
        for (int w = 0; w < 12; ++w) {
            seed = seed * 1103515245 + 12345;
            s += kWords[(seed >> 16) % 12];
            s += (seed >> 8) % 5 == 0 ? std::to_string(seed % 997) + " " : " ";
        }
        s += "</w:t></w:r></w:p>";
    }
    return s + "</w:body></w:document>";
}

// Whether zlib's inflate fails on the raw deflate data `packed` of `size`
// bytes of text: the sign the salvage acts on.
inline bool InflateFails(const std::string& packed, size_t size) {
    std::string out(size + 1, '\0');
    z_stream zs{};
    inflateInit2(&zs, -MAX_WBITS);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    zs.avail_in = uInt(packed.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    const int status = inflate(&zs, Z_FINISH);
    inflateEnd(&zs);
    return status == Z_DATA_ERROR;
}

// `packed` with the first change of one byte past its block header that
// zlib's inflate fails on (early in the stream, where a wrong match reaches
// before its start); `packed` itself when there is none.
inline std::string ChangeOneByte(std::string packed, size_t size) {
    for (size_t at = 200; at < packed.size(); ++at) {
        std::string changed = packed;
        changed[at] = char(changed[at] ^ 0x5A);
        if (InflateFails(changed, size)) {
            return changed;
        }
    }
    return packed;
}

}  // namespace plexarc::testing
