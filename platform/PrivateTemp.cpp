// PrivateTemp.cpp -- create and check the user's private temporary folder
#include "PrivateTemp.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "Text.h"

namespace platform {
namespace {

// Builds a per-user folder path, creates the folder if needed and accepts it only after checking
// what really stands there. Creation and checking share one path, so a folder that already existed
// meets the same conditions as a new one.
void SetError(std::string* err, const std::string& text) {
    if (err != nullptr) {
        *err = text;
    }
}

}  // namespace

bool IsPrivateFolder(const std::string& path, std::string* err) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        SetError(err, path + ": " + std::strerror(errno));
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        SetError(err, path + ": not a folder (a symbolic link or a file stands there)");
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        SetError(err, path + ": owned by another user");
        return false;
    }
    // Any group or other bit refuses the folder: 0755 leaves 0055 under this mask, 0700 leaves 0.
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        SetError(err, path + ": open to other users (mode must be 0700)");
        return false;
    }
    return true;
}

bool MakePrivateFolder(const std::string& path, std::string* err) {
    // EEXIST is no failure here, because the check below decides whether the existing entry will
    // do.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        SetError(err, path + ": cannot create: " + std::strerror(errno));
        return false;
    }
    return IsPrivateFolder(path, err);
}

std::optional<std::string> PrivateTempFolder(std::string* err) {
    const char* tmpdir = std::getenv("TMPDIR");
    const std::string base =
        WithoutTrailingSeparators((tmpdir != nullptr && *tmpdir != '\0') ? tmpdir : "/tmp");
    // With TMPDIR "/var/tmp/" and effective uid 1000 this gives "/var/tmp/mendora-1000".
    const std::string folder = base + "/mendora-" + std::to_string(::geteuid());
    if (!MakePrivateFolder(folder, err)) {
        return std::nullopt;
    }
    return folder + "/";
}

}  // namespace platform
