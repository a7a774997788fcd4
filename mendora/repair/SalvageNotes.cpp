// SalvageNotes.cpp -- parse the salvage record at the top of the workspace
#include "SalvageNotes.h"

#include <unistd.h>

#include <algorithm>
#include <vector>

#include "platform/Files.h"
#include "platform/Utf16.h"

namespace mendora {
namespace {

struct StateWord {
    std::string_view word;
    SalvageNote::State state;
    const char* notWritten;  // the reason a part is not in the copy, or ""
};

constexpr StateWord kStates[] = {
    {"whole", SalvageNote::kWhole, ""},
    {"cut", SalvageNote::kCut, ""},
    {"crc", SalvageNote::kCrc, ""},
    {"name-cut", SalvageNote::kNameCut, "its name runs past the end of the file"},
    {"outside", SalvageNote::kOutside, "its name would land outside the package's folder"},
    {"refused", SalvageNote::kRefused, "the file system refused its name"},
    {"budget", SalvageNote::kBudget, "it needed more folders than a package may make"},
    {"reserved", SalvageNote::kReserved, "its name is reserved for the salvage's record"},
    {"absent", SalvageNote::kAbsent, ""},
    {"repaired", SalvageNote::kRepaired, ""},
    {"gap", SalvageNote::kPastGap, ""},
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

bool Unescape(std::string_view escaped, std::string* name) {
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

const StateWord* FindState(std::string_view word) {
    for (const StateWord& row : kStates) {
        if (row.word == word) {
            return &row;
        }
    }
    return nullptr;
}

// "1a2b3c4d" or "-".
bool ParseCrc(std::string_view word, std::optional<uint32_t>* crc) {
    if (word == "-") {
        crc->reset();
        return true;
    }
    if (word.size() != 8) {
        return false;
    }
    uint32_t value = 0;
    for (const char c : word) {
        const int digit = HexDigit(c);
        if (digit < 0) {
            return false;
        }
        value = value << 4 | uint32_t(digit);
    }
    *crc = value;
    return true;
}

// A decimal number of 64 bits, and nothing else.
bool ParseSize(std::string_view digits, uint64_t* value) {
    *value = 0;
    if (digits.empty() || digits.size() > 20) {
        return false;
    }
    for (const char c : digits) {
        if (c < '0' || c > '9' || *value > (UINT64_MAX - uint64_t(c - '0')) / 10) {
            return false;
        }
        *value = *value * 10 + uint64_t(c - '0');
    }
    return true;
}

// The line's fields, split at single spaces (a name's spaces are escaped).
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    for (size_t at = 0; at <= line.size();) {
        const size_t space = std::min(line.find(' ', at), line.size());
        fields.push_back(line.substr(at, space - at));
        at = space + 1;
    }
    return fields;
}

// "STATE KEPT/DECLARED CRC NAME"; false for a line this reader does not take.
bool ParseLine(std::string_view line, std::string* name, SalvageNote* note) {
    const std::vector<std::string_view> fields = Fields(line);
    if (fields.size() != 4) {
        return false;
    }
    const StateWord* state = FindState(fields[0]);
    const size_t slash = fields[1].find('/');
    // Past a gap, KEPT is "BEFORE+AFTER".
    const size_t plus = state != nullptr && state->state == SalvageNote::kPastGap
                            ? fields[1].find('+')
                            : std::string_view::npos;
    if (plus != std::string_view::npos &&
        (plus > slash || !ParseSize(fields[1].substr(plus + 1, slash - plus - 1), &note->after))) {
        return false;
    }
    if (state == nullptr || slash == std::string_view::npos ||
        (state->state == SalvageNote::kPastGap && plus == std::string_view::npos) ||
        !ParseSize(fields[1].substr(0, std::min(slash, plus)), &note->kept) ||
        !ParseSize(fields[1].substr(slash + 1), &note->declared) ||
        !ParseCrc(fields[2], &note->crc) || !Unescape(fields[3], name)) {
        return false;
    }
    note->state = state->state;
    return true;
}

}  // namespace

const char* NotWrittenReason(SalvageNote::State state) {
    for (const StateWord& row : kStates) {
        if (row.state == state) {
            return row.notWritten;
        }
    }
    return "";
}

const SalvageNote* SalvageRecord::Find(const std::u16string& name) const {
    const auto note = notes.find(name);
    return note == notes.end() ? nullptr : &note->second;
}

// A package restored from a line-ending conversion is not damaged for that:
// its directory stands where its end says, and each entry it calls whole was
// proven by its CRC; one that was not is not whole.
bool SalvageRecord::Damaged() const {
    if (!found || !endFound) {
        return true;
    }
    for (const auto& [name, note] : notes) {
        if (note.state != SalvageNote::kWhole) {
            return true;
        }
    }
    return false;
}

std::string SalvageRecordOf(const std::u16string& workDir) {
    return platform::Utf16ToUtf8(workDir) +
           platform::Utf16ToUtf8(std::u16string(kSalvageRecordName));
}

void RemoveSalvageNotes(const std::u16string& workDir) {
    ::unlink(SalvageRecordOf(workDir).c_str());  // best effort: ENOENT when no salvage ran
}

SalvageRecord ReadSalvageRecord(const std::u16string& workDir) {
    SalvageRecord record;
    const std::optional<std::string> text = platform::ReadWholeFile(SalvageRecordOf(workDir));
    if (!text || !text->starts_with("plexarc-salvage 2\n")) {
        return record;
    }
    record.found = true;
    const std::string_view all(*text);
    for (size_t at = all.find('\n') + 1; at < all.size();) {
        const size_t end = std::min(all.find('\n', at), all.size());
        const std::string_view line = all.substr(at, end - at);
        at = end + 1;
        if (line == "end found" || line == "end missing") {
            record.endFound = line == "end found";
            continue;
        }
        if (line == "restored crlf" || line == "restored lf") {
            record.restoredLineEndings = true;
            continue;
        }
        std::string name;
        SalvageNote note;
        if (ParseLine(line, &name, &note)) {
            // Of two lines for one name, the last counts, as the last entry
            // does on disk.
            record.notes[platform::Utf8ToUtf16(name)] = note;
        }
    }
    return record;
}

}  // namespace mendora
