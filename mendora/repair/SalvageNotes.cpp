// SalvageNotes.cpp -- parse the salvage record at the top of the workspace
#include "SalvageNotes.h"

#include <unistd.h>

#include <cstdio>
#include <sstream>

#include "platform/Files.h"
#include "platform/Utf16.h"

namespace mendora {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

bool Unescape(const std::string& escaped, std::string* name) {
    for (size_t i = 0; i < escaped.size(); ++i) {
        if (escaped[i] != '%') {
            *name += escaped[i];
            continue;
        }
        if (i + 2 >= escaped.size()) {
            return false;
        }
        const int high = HexDigit(escaped[i + 1]), low = HexDigit(escaped[i + 2]);
        if (high < 0 || low < 0) {
            return false;
        }
        *name += char(high * 16 + low);
        i += 2;
    }
    return !name->empty();
}

bool ParseState(const std::string& word, SalvageNote::State* state) {
    if (word == "cut") {
        *state = SalvageNote::kCut;
    } else if (word == "crc") {
        *state = SalvageNote::kCrc;
    } else if (word == "name-cut") {
        *state = SalvageNote::kNameCut;
    } else {
        return false;
    }
    return true;
}

}  // namespace

std::string SalvageRecordOf(const std::u16string& workDir) {
    return platform::Utf16ToUtf8(workDir) + platform::Utf16ToUtf8(kSalvageRecordName);
}

void RemoveSalvageNotes(const std::u16string& workDir) {
    const std::string record = SalvageRecordOf(workDir);
    if (!record.empty()) {
        ::unlink(record.c_str());  // best effort: ENOENT when no salvage ran
    }
}

std::unordered_map<std::u16string, SalvageNote> ReadSalvageNotes(const std::u16string& workDir) {
    std::unordered_map<std::u16string, SalvageNote> notes;
    const std::string record = SalvageRecordOf(workDir);
    const auto text = record.empty() ? std::nullopt : platform::ReadWholeFile(record);
    if (!text || !text->starts_with("plexarc-salvage 2\n")) {
        return notes;
    }
    std::istringstream lines(*text);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string word, sizes, crc, escaped, name;
        SalvageNote note;
        unsigned long long kept = 0, declared = 0;
        // Whole entries and states this reader does not take are skipped.
        if (!(fields >> word >> sizes >> crc >> escaped) || !ParseState(word, &note.state) ||
            std::sscanf(sizes.c_str(), "%llu/%llu", &kept, &declared) != 2 ||
            !Unescape(escaped, &name)) {
            continue;
        }
        note.kept = kept;
        note.declared = declared;
        notes[platform::Utf8ToUtf16(name)] = note;
    }
    return notes;
}

}  // namespace mendora
