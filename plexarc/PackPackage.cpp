// PackPackage.cpp -- write the packing list as a new ZIP package with libzip
#include "PackPackage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <optional>

#include "AddedFiles.h"
#include "PackMethod.h"
#include "PackedNameFlags.h"
#include "PackedZip64Fields.h"
#include "RawDeflateSource.h"
#include "UnsizedSource.h"
#include "Zip64Field.h"
#include "platform/Files.h"
#include "platform/Utf16.h"

namespace plexarc {
namespace {

// Names that are not UTF-8 (old writers' code pages), or that libzip would
// refuse as UTF-8, go in with their encoding guessed, which keeps their bytes:
// every stored name comes back byte for byte.
zip_flags_t NameEncoding(const std::string& name) {
    return IsUtf8ForLibzip(name) ? ZIP_FL_ENC_UTF_8 : ZIP_FL_ENC_GUESS;
}

void AddFolder(zip_t* archive, const std::string& name) {
    // A refusal (an empty name, a duplicate) loses nothing that was on disk.
    zip_dir_add(archive, name.c_str(), NameEncoding(name));
}

zip_source_t* FileSource(zip_t* archive, const std::string& path, uint64_t size, bool deflate) {
    // A file source is read only while the archive is written, one file at a
    // time, so memory stays flat and each file is packed as it is then.
    if (!deflate && size == kSaturated32) {
        return UnsizedFileSource(archive, path);
    }
    return zip_source_file(archive, path.c_str(), 0, 0);
}

// Where a file entry's bytes come from, and how it is packed.
struct FileEntrySource {
    zip_source_t* source = nullptr;
    std::optional<PackMethod> method;  // none: the source's deflate stream goes in as it is
};

// A file the salvage proved and left as it was: its deflate stream, copied
// from the source (`carried` is null when the source changed). Any other: the
// file as it is now, stored or deflated.
FileEntrySource ChooseSource(zip_t* archive, const std::string& name, const std::string& path,
                             const struct stat& st, const CarriedEntry* carried, int sourceFd) {
    if (carried != nullptr && StillAsSalvaged(st, *carried)) {
        return {RawDeflateSource(archive, sourceFd, *carried), std::nullopt};
    }
    const PackMethod method = ChoosePackMethod(name, path, uint64_t(st.st_size));
    return {FileSource(archive, path, uint64_t(st.st_size), method.deflate), method};
}

// A file element becomes a file entry when it is a regular file the packer
// can read; a file the extraction wrote that is gone now, or that is
// something else now, was left out by the caller. A folder element becomes a
// folder entry while the folder stands.
void AddOne(zip_t* archive, const std::string& name, const std::u16string& path16, ListedKind kind,
            const CarriedEntry* carried, int sourceFd) {
    const std::string path = platform::Utf16ToUtf8(path16);
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (kind == ListedKind::kFolder) {
        if (exists && S_ISDIR(st.st_mode)) {
            AddFolder(archive, name);
        }
        return;
    }
    if (!exists || !S_ISREG(st.st_mode) || ::access(path.c_str(), R_OK) != 0) {
        return;
    }
    const FileEntrySource chosen = ChooseSource(archive, name, path, st, carried, sourceFd);
    if (chosen.source == nullptr) {
        return;
    }
    const zip_int64_t index =
        zip_file_add(archive, name.c_str(), chosen.source, NameEncoding(name));
    if (index < 0) {
        zip_source_free(chosen.source);  // refused (a duplicate name): libzip did not take it
        return;
    }
    if (chosen.method) {
        zip_set_file_compression(archive, zip_uint64_t(index),
                                 chosen.method->deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                                 zip_uint32_t(chosen.method->level));
    }
    if (HasMark(st)) {
        // The salvage's mark is no date: the entry is dated to the packing,
        // as the salvage's other files are dated to their writing.
        zip_file_set_mtime(archive, zip_uint64_t(index), ::time(nullptr), 0);
    }
}

// libzip's own records need mending in two cases only (PackedNameFlags.h,
// PackedZip64Fields.h); the written archive is read again only then.
bool MendWrittenArchive(const std::string& outputPath, bool names) {
    struct stat st {};
    if (::stat(outputPath.c_str(), &st) != 0) {
        return errno == ENOENT;  // an archive of no entries is not written at all
    }
    return (!names || MarkUtf8Names(outputPath)) &&
           (uint64_t(st.st_size) < kSaturated32 || CompleteZip64Fields(outputPath));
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
    bool names = false;
    const size_t count =
        std::min({list.entryNames.size(), list.entryPaths.size(), list.kinds.size()});
    // Streams are carried only from a source unchanged since the salvage.
    const platform::UniqueFd source = list.source.Reopen();
    const bool carry = source.IsOpen();
    for (size_t i = 0; i < count; ++i) {
        const std::string name = platform::Utf16ToUtf8(list.entryNames[i]);
        names = names || NeedsNameFlagPass(name);
        const bool carried = carry && i < list.carried.size() && list.carried[i];
        AddOne(archive, name, list.entryPaths[i], list.kinds[i],
               carried ? &*list.carried[i] : nullptr, source.Get());
    }
    for (const AddedFile& added : AddedFiles(list)) {
        AddOne(archive, added.name, platform::Utf8ToUtf16(added.path), ListedKind::kPart, nullptr,
               -1);
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        return fail();
    }
    return MendWrittenArchive(outputPath, names);
}

}  // namespace plexarc
