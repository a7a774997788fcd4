// ReplacePart.cpp -- put a rewritten content part in place of the one the salvage wrote
#include "ReplacePart.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "StrictXml.h"
#include "platform/Files.h"

namespace mendora {
namespace {

bool Fail(std::string* err, const std::string& text) {
    if (err != nullptr) {
        *err = text;
    }
    return false;
}

std::string Reason() {
    return std::strerror(errno != 0 ? errno : EIO);
}

}  // namespace

bool ReplacePart(const std::string& path, const std::string& text, std::string* err) {
    std::string why;
    if (!IsStrictXml(text, &why)) {
        return Fail(err, path + ": the text to write is not well-formed (" + why + ")");
    }
    if (!platform::IsRegularFile(path)) {
        return Fail(err, path + ": not a regular file");
    }
    std::string fresh = path + ".XXXXXX";
    platform::UniqueFd fd(::mkstemp(fresh.data()));
    if (!fd.IsOpen()) {
        return Fail(err, path + ": cannot be written: " + Reason());
    }
    errno = 0;
    if (!platform::WriteAll(fd.Get(), text.data(), text.size()) || ::close(fd.Release()) != 0 ||
        platform::ReadWholeFile(fresh) != text) {
        const std::string reason = Reason();
        ::unlink(fresh.c_str());  // best effort: it is not packed in any case
        return Fail(err, path + ": cannot be written: " + reason);
    }
    if (::unlink(path.c_str()) != 0 || ::rename(fresh.c_str(), path.c_str()) != 0) {
        const std::string reason = Reason();
        ::unlink(fresh.c_str());
        return Fail(err, path + ": cannot be replaced: " + reason);
    }
    return true;
}

}  // namespace mendora
