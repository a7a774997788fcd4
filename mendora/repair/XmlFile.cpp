// XmlFile.cpp -- print bookkeeping parts and write them where they belong
#include "XmlFile.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "DeleteFolderContents.h"
#include "StrictXml.h"
#include "XmlWellFormed.h"
#include "platform/Files.h"
#include "platform/Utf16.h"

namespace mendora {
namespace {

bool Fail(std::string* err, const std::string& text) {
    if (err != nullptr) {
        *err = text;
    }
    return false;
}

std::string Reason() {
    return std::strerror(errno);
}

}  // namespace

std::string PrintXml(const tinyxml2::XMLDocument& doc) {
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    return std::string(printer.CStr(), size_t(printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0));
}

bool RemoveInTheWay(const std::string& path, std::string* err) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        return errno == ENOENT || Fail(err, path + ": " + Reason());
    }
    if (S_ISDIR(st.st_mode)) {
        DeleteFolderContents(platform::Utf8ToUtf16(path + "/"));
        if (::rmdir(path.c_str()) != 0) {
            return Fail(err, path + ": a folder that cannot be removed: " + Reason());
        }
        return true;
    }
    return ::unlink(path.c_str()) == 0 || Fail(err, path + ": cannot be removed: " + Reason());
}

bool WritePart(const std::string& path, const std::string& text, std::string* err, ReplaceBy how,
               PartBounds bounds) {
    std::string why;
    const bool checked = bounds == PartBounds::kBookkeeping
                             ? IsStrictXml(text, &why)
                             : IsWellFormedXmlText(text, &why, {.maxBytes = kMaxContentPartBytes});
    if (!checked) {
        return Fail(err, path + ": the text to write is not well-formed (" + why + ")");
    }
    // Written beside the part under a fresh name (O_EXCL: no salvaged part is
    // overwritten) and renamed over it, so that a part that cannot be written
    // (a full disk) leaves the one that was there.
    std::string fresh = path + ".XXXXXX";
    platform::UniqueFd fd(::mkstemp(fresh.data()));
    if (!fd.IsOpen()) {
        return Fail(err, path + ": cannot be written: " + Reason());
    }
    if (!platform::WriteAll(fd.Get(), text.data(), text.size()) || ::close(fd.Release()) != 0) {
        const std::string reason = Reason();
        ::unlink(fresh.c_str());  // best effort: it is not packed in any case
        return Fail(err, path + ": cannot be written: " + reason);
    }
    if (platform::ReadWholeFile(fresh) != text) {
        ::unlink(fresh.c_str());
        return Fail(err, path + ": does not read back as written");
    }
    // rename() replaces a file or a link, never what a link points to; only a
    // folder must go first.
    const bool cleared = how == ReplaceBy::kRemovingFirst
                             ? ::unlink(path.c_str()) == 0
                             : !platform::IsFolder(path) || RemoveInTheWay(path, err);
    if (!cleared || ::rename(fresh.c_str(), path.c_str()) != 0) {
        const std::string reason = Reason();
        ::unlink(fresh.c_str());
        return Fail(err, path + ": cannot be replaced: " + reason);
    }
    return true;
}

}  // namespace mendora
