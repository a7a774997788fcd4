// SalvageRecord.cpp -- write the record of every entry's fate inside the destination folder
#include "SalvageRecord.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "EntryName.h"
#include "platform/Files.h"
#include "platform/Utf16.h"

namespace plexarc {
namespace {

constexpr const char* kStateWords[] = {"whole",   "cut",    "crc",      "name-cut", "outside",
                                       "refused", "budget", "reserved", "absent"};

// Names may hold any byte but NUL: escaped, the record is ASCII, one entry a
// line, whatever a damaged header carried.
std::string EscapedName(const std::string& name) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : name) {
        if (c <= 0x20 || c >= 0x7F || c == '%') {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += char(c);
        }
    }
    return out;
}

bool IsWritten(EntryState state) {
    return state == EntryState::kWhole || state == EntryState::kCut || state == EntryState::kCrc;
}

void AppendLine(const SalvageNote& note, std::string* text) {
    char crc[9] = "-";
    if (note.crc) {
        std::snprintf(crc, sizeof crc, "%08x", unsigned(*note.crc));
    }
    *text += kStateWords[int(note.state)];
    *text += ' ' + std::to_string(note.kept) + '/' + std::to_string(note.declared) + ' ' + crc +
             ' ' + EscapedName(note.name) + '\n';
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
    std::unordered_set<std::string> met;
    for (const LocalEntry& entry : scanned) {
        met.insert(WithForwardSlashes(entry.header.name));
    }
    for (const CentralEntry& listed : directory.entries) {
        std::string name = WithForwardSlashes(listed.name);
        if (name.empty() || IsFolderEntryName(name) || !met.insert(name).second) {
            continue;  // a folder, found, or listed twice
        }
        notes.push_back(
            {std::move(name), EntryState::kAbsent, 0, listed.uncompressedSize, listed.crc32});
    }
    return notes;
}

std::string FormatSalvageRecord(bool endFound, const std::vector<SalvageNote>& notes) {
    // The note that speaks for each name.
    std::unordered_map<std::string_view, size_t> chosen;
    for (size_t i = 0; i < notes.size(); ++i) {
        const auto [it, fresh] = chosen.try_emplace(notes[i].name, i);
        if (!fresh && (IsWritten(notes[i].state) || !IsWritten(notes[it->second].state))) {
            it->second = i;
        }
    }
    std::string text = "plexarc-salvage 2\n";
    text += endFound ? "end found\n" : "end missing\n";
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
