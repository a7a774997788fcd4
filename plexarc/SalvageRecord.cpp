// SalvageRecord.cpp -- write the record of every entry's fate inside the destination folder
#include "SalvageRecord.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <unordered_map>
#include <unordered_set>

#include "EntryName.h"
#include "platform/Files.h"
#include "platform/Utf16.h"

namespace plexarc {
namespace {

constexpr const char* kStateWords[] = {"whole",   "cut",      "crc",    "name-cut",
                                       "outside", "refused",  "budget", "reserved",
                                       "absent",  "repaired", "gap"};

// Names may hold any byte but NUL: escaped, the record is ASCII, one entry a
// line, whatever a damaged header carried.
bool NeedsEscape(unsigned char c) {
    return c <= 0x20 || c >= 0x7F || c == '%';
}

void AppendEscapedName(const std::string& name, std::string* out) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    if (std::none_of(name.begin(), name.end(), [](char c) { return NeedsEscape(c); })) {
        *out += name;  // the usual case, in one piece
        return;
    }
    for (const unsigned char c : name) {
        if (NeedsEscape(c)) {
            *out += '%';
            *out += kHex[c >> 4];
            *out += kHex[c & 15];
        } else {
            *out += char(c);
        }
    }
}

bool IsWritten(EntryState state) {
    return state == EntryState::kWhole || state == EntryState::kCut || state == EntryState::kCrc ||
           state == EntryState::kRepaired || state == EntryState::kPastGap;
}

char* PutDecimal(char* at, uint64_t value) {
    char digits[20];
    size_t count = 0;
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0) {
        *at++ = digits[--count];
    }
    return at;
}

// One line per entry of a package of thousands: built without the cost of a
// formatted print.
void AppendLine(const SalvageNote& note, std::string* text) {
    static constexpr char kHex[] = "0123456789abcdef";
    char fields[104];  // the longest state, three 20-digit numbers, a CRC and 5 separators
    const std::string_view state = kStateWords[int(note.state)];
    char* at = std::copy(state.begin(), state.end(), fields);
    *at++ = ' ';
    at = PutDecimal(at, note.kept);
    if (note.state == EntryState::kPastGap) {
        *at++ = '+';
        at = PutDecimal(at, note.after);
    }
    *at++ = '/';
    at = PutDecimal(at, note.declared);
    *at++ = ' ';
    if (note.crc) {
        for (int shift = 28; shift >= 0; shift -= 4) {
            *at++ = kHex[(*note.crc >> shift) & 15];
        }
    } else {
        *at++ = '-';
    }
    *at++ = ' ';
    text->append(fields, size_t(at - fields));
    AppendEscapedName(note.name, text);
    *text += '\n';
}

std::string RecordPath(const std::u16string& destDir) {
    return platform::Utf16ToUtf8(destDir) + std::string(kSalvageRecordName);
}

}  // namespace

bool IsReservedName(std::string_view name) {
    return name.starts_with(kSalvageRecordName) &&
           (name.size() == kSalvageRecordName.size() || name[kSalvageRecordName.size()] == '/');
}

std::vector<SalvageNote> AbsentNotes(const CentralDirectory& directory,
                                     const std::vector<LocalEntry>& scanned) {
    std::vector<SalvageNote> notes;
    if (!directory.found) {
        return notes;
    }
    // Names as read, with slashes for backslashes where they had any: few do,
    // so most names are not copied.
    std::deque<std::string> converted;
    const auto slashed = [&](const std::string& name) -> std::string_view {
        if (name.find('\\') == std::string::npos) {
            return name;
        }
        return converted.emplace_back(WithForwardSlashes(name));
    };
    // In a package whose directory is whole, every entry it lists is found at
    // the offset it gives, in file order, as the scan found them: that match
    // costs no hashing. Only the names left over are looked up by name.
    std::unordered_set<std::string_view> met;
    for (const CentralEntry& listed : directory.entries) {
        const auto at = std::lower_bound(
            scanned.begin(), scanned.end(), listed.localHeaderOffset,
            [](const LocalEntry& entry, uint64_t offset) { return entry.offset < offset; });
        if (at != scanned.end() && at->offset == listed.localHeaderOffset &&
            at->header.name == listed.name) {
            continue;
        }
        if (met.empty()) {
            met.reserve(scanned.size());
            for (const LocalEntry& entry : scanned) {
                met.insert(slashed(entry.header.name));
            }
        }
        const std::string_view name = slashed(listed.name);
        if (name.empty() || IsFolderEntryName(name) || !met.insert(name).second) {
            continue;  // a folder, found, or listed twice
        }
        notes.push_back(
            {std::string(name), EntryState::kAbsent, 0, listed.uncompressedSize, listed.crc32});
    }
    return notes;
}

std::string FormatSalvageRecord(bool endFound, LineEndingConversion restored,
                                const std::vector<SalvageNote>& notes) {
    // The note that speaks for each name.
    std::unordered_map<std::string_view, size_t> chosen(notes.size());
    for (size_t i = 0; i < notes.size(); ++i) {
        const auto [it, fresh] = chosen.try_emplace(notes[i].name, i);
        if (!fresh && (IsWritten(notes[i].state) || !IsWritten(notes[it->second].state))) {
            it->second = i;
        }
    }
    std::string text = "plexarc-salvage 2\n";
    text.reserve(64 * notes.size());
    text += endFound ? "end found\n" : "end missing\n";
    if (restored != LineEndingConversion::kNone) {
        text += restored == LineEndingConversion::kToCrlf ? "restored crlf\n" : "restored lf\n";
    }
    for (size_t i = 0; i < notes.size(); ++i) {
        if (chosen.at(notes[i].name) == i) {
            AppendLine(notes[i], &text);
        }
    }
    return text;
}

void RemoveSalvageRecord(const std::u16string& destDir) {
    ::unlink(RecordPath(destDir).c_str());  // best effort: ENOENT is the usual answer
}

int WriteSalvageRecord(const std::u16string& destDir, const std::string& text) {
    const std::string path = RecordPath(destDir);
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        return errno;  // a folder stands there: the caller's, since no entry makes one
    }
    // Created afresh, never through a link someone left at the name.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return errno;
    }
    errno = 0;
    const bool written = platform::WriteAll(fd, text.data(), text.size());
    int error = written ? 0 : (errno != 0 ? errno : EIO);
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(path.c_str());  // half a record would speak for entries it does not list
    }
    return error;
}

}  // namespace plexarc
