// PackPackage.cpp -- write the packing list as a new ZIP package with libzip
#include "PackPackage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>

#include "AddedFiles.h"
#include "PackMethod.h"
#include "PackedNameFlags.h"
#include "platform/Files.h"
#include "platform/Utf16.h"

namespace plexarc {
namespace {

// Names that are not UTF-8 (old writers' code pages) go in as raw bytes, so
// every stored name comes back byte for byte.
zip_flags_t NameEncoding(const std::string& name) {
    return platform::IsValidUtf8(name) ? ZIP_FL_ENC_UTF_8 : ZIP_FL_ENC_GUESS;
}

void AddFolder(zip_t* archive, const std::string& name) {
    // A refusal (an empty or unconvertible name, a duplicate) loses nothing
    // that was on disk.
    zip_dir_add(archive, name.c_str(), NameEncoding(name));
}

void AddOne(zip_t* archive, const std::string& name, const std::u16string& path16, bool written) {
    const std::string path = platform::Utf16ToUtf8(path16);
    // Only a regular file the packer can read becomes a file entry; anything
    // else (missing, a folder, unreadable) stands as a folder entry, except a
    // file the extraction wrote that is gone now: the caller left that part
    // out, and an empty folder entry under its name would only trip readers.
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (!exists && written && (errno == ENOENT || errno == ENOTDIR)) {
        return;
    }
    if (!exists || !S_ISREG(st.st_mode) || ::access(path.c_str(), R_OK) != 0) {
        AddFolder(archive, name);
        return;
    }
    const PackMethod method = ChoosePackMethod(name, path, uint64_t(st.st_size));
    // A file source is read only while the archive is written, one file at a
    // time, so memory stays flat and each file is packed as it is then.
    zip_source_t* source = zip_source_file(archive, path.c_str(), 0, 0);
    if (source == nullptr) {
        AddFolder(archive, name);
        return;
    }
    const zip_int64_t index = zip_file_add(archive, name.c_str(), source, NameEncoding(name));
    if (index < 0) {
        zip_source_free(source);  // refused (a duplicate name): libzip did not take it
        return;
    }
    zip_set_file_compression(archive, zip_uint64_t(index),
                             method.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                             zip_uint32_t(method.level));
}

}  // namespace

bool PackPackage(const std::string& outputPath, const PackingList& list) {
    // Opening the file first makes an unwritable output fail before any work.
    // An existing file keeps what it holds until libzip renames the finished
    // archive over it, so a pack that fails leaves it as it was; a file made
    // here goes again.
    bool created = false;
    {
        platform::UniqueFd out(
            ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        created = out.IsOpen();
        if (!created && errno == EEXIST) {
            out = platform::UniqueFd(::open(outputPath.c_str(), O_WRONLY | O_CLOEXEC));
        }
        if (!out.IsOpen()) {
            return false;
        }
    }
    const auto fail = [&] {
        if (created) {
            const int error = errno;
            ::unlink(outputPath.c_str());
            errno = error;
        }
        return false;
    };
    int error = 0;
    // libzip 1.7 takes a zero-length file for "not a zip archive" unless asked
    // to create one; ZIP_TRUNCATE starts the archive empty whatever the file held.
    zip_t* archive = zip_open(outputPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr || error != 0) {
        return fail();
    }
    bool foreignNames = false;
    for (size_t i = 0; i < list.entryNames.size() && i < list.entryPaths.size(); ++i) {
        const std::string name = platform::Utf16ToUtf8(list.entryNames[i]);
        foreignNames = foreignNames || !platform::IsValidUtf8(name);
        AddOne(archive, name, list.entryPaths[i], i < list.written.size() && list.written[i]);
    }
    for (const AddedFile& added : AddedFiles(list)) {
        AddOne(archive, added.name, platform::Utf8ToUtf16(added.path), false);
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        return fail();
    }
    // libzip may have marked a foreign name as UTF-8; only then is the written
    // archive read again.
    return !foreignNames || ClearFalseUtf8Flags(outputPath);
}

}  // namespace plexarc
