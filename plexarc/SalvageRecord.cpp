// SalvageRecord.cpp -- write the note of which salvaged files were cut or failed their CRC
#include "SalvageRecord.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/Files.h"
#include "platform/Utf16.h"

namespace plexarc {
namespace {

constexpr const char* kStateWords[] = {"whole", "cut", "crc", "name-cut"};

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

}  // namespace

std::string SalvageRecordPath(const std::u16string& destDir) {
    std::string folder = platform::Utf16ToUtf8(destDir);
    while (!folder.empty() && folder.back() == '/') {
        folder.pop_back();
    }
    if (folder.empty() || folder.back() == '.') {
        return {};  // "/", "." or "..": no name to put the record beside
    }
    return folder + ".plexarc-salvage";
}

std::string FormatSalvageRecord(const std::vector<SalvageNote>& notes) {
    std::string text = "plexarc-salvage 1\n";
    for (const SalvageNote& note : notes) {
        if (note.state == EntryState::kWhole) {
            continue;
        }
        text += kStateWords[int(note.state)];
        text += ' ' + std::to_string(note.kept) + '/' + std::to_string(note.declared) + ' ';
        text += EscapedName(note.name) + '\n';
    }
    return text;
}

void RemoveSalvageRecord(const std::u16string& destDir) {
    const std::string path = SalvageRecordPath(destDir);
    if (!path.empty()) {
        ::unlink(path.c_str());  // best effort: ENOENT is the usual answer
    }
}

void WriteSalvageRecord(const std::u16string& destDir, const std::vector<SalvageNote>& notes) {
    const std::string path = SalvageRecordPath(destDir);
    if (path.empty()) {
        return;
    }
    ::unlink(path.c_str());
    // Created afresh, never through a link someone left at the name.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return;  // best effort: the caller then knows only what the files show
    }
    const std::string text = FormatSalvageRecord(notes);
    const bool written = platform::WriteAll(fd, text.data(), text.size());
    if (::close(fd) != 0 || !written) {
        ::unlink(path.c_str());  // half a record would claim the rest whole
    }
}

}  // namespace plexarc
