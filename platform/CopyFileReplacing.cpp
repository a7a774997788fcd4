// CopyFileReplacing.cpp -- contents and attribute word copied through a pending file
#include "CopyFileReplacing.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "FileAttributes.h"
#include "Files.h"
#include "PendingFile.h"

namespace platform {
namespace {

void SetError(std::string* err, const std::string& text) {
    if (err != nullptr) {
        *err = text;
    }
}

// Unlike ReadAt, a read error is told apart from the end of the file: a copy
// that stopped early must not be committed as if it were whole.
bool CopyContents(int in, int out) {
    char block[65536];
    for (;;) {
        const ssize_t got = ::read(in, block, sizeof block);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            return true;
        }
        if (!WriteAll(out, block, size_t(got))) {
            return false;
        }
    }
}

bool TargetIsProtected(const std::string& target) {
    if (!IsRegularFile(target)) {
        return false;  // nothing there, or refused later as not a regular file
    }
    const auto word = GetFileAttributeWord(target);
    return word && (*word & (kAttributeHidden | kAttributeReadOnly)) != 0;
}

}  // namespace

bool CopyFileReplacing(const std::string& source, const std::string& target, std::string* err) {
    UniqueFd in = OpenRegularFile(source);
    if (!in.IsOpen()) {
        SetError(err, source + ": does not open as a regular file");
        return false;
    }
    if (TargetIsProtected(target)) {
        SetError(err, target + ": hidden or read-only; it is not replaced");
        return false;
    }
    PendingFile pending;
    if (!pending.Create(target, err)) {
        return false;
    }
    if (!CopyContents(in.Get(), pending.Fd())) {
        SetError(err, source + " -> " + target + ": " + std::strerror(errno));
        return false;
    }
    if (const auto word = GetFileAttributeWord(source)) {
        SetFileAttributeWord(pending.Fd(), *word);  // best effort, as SetFileAttributes is
    }
    return pending.Commit(err);
}

}  // namespace platform
