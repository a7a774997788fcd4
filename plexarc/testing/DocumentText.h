// DocumentText.h -- the text of a word processor's part, for damage to land in (test support)
#pragma once

#include <cstdint>
#include <string>

namespace plexarc::testing {

// Paragraphs of words drawn from a small vocabulary with numbers among them,
// as a document's part holds them: its deflate stream has literals and
// matches near and far alike. The same count gives the same text.
inline std::string DocumentText(size_t paragraphs) {
    static const char* kWords[] = {"river",   "stone", "Chapter", "light", "under",   "seven",
                                   "harbour", "quiet", "north",   "table", "morning", "glass"};
    std::string s = "<?xml version=\"1.0\"?><w:document><w:body>";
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

}  // namespace plexarc::testing
