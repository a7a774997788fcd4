// XmlFile.cpp -- print bookkeeping parts and write them where they belong
#include "XmlFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "DeleteFolderContents.h"
#include "StrictXml.h"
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

bool WritePart(const std::string& path, const std::string& text, std::string* err) {
    std::string why;
    if (!IsStrictXml(text, &why)) {
        return Fail(err, path + ": the text to write is not well-formed (" + why + ")");
    }
    if (!RemoveInTheWay(path, err)) {
        return false;
    }
    if (!platform::WriteWholeFile(path, text)) {
        const std::string reason = Reason();
        ::unlink(path.c_str());  // best effort: a cut-off part is worse than none
        return Fail(err, path + ": cannot be written: " + reason);
    }
    if (platform::ReadWholeFile(path) != text) {
        ::unlink(path.c_str());
        return Fail(err, path + ": does not read back as written");
    }
    return true;
}

}  // namespace mendora
