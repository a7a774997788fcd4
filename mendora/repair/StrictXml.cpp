// StrictXml.cpp -- the bookkeeping parts' bounds on the one streaming XML check
#include "StrictXml.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <vector>

#include "XmlWellFormed.h"
#include "platform/Files.h"

namespace mendora {
namespace {

XmlCheckLimits StrictLimits(XmlNamespaces namespaces) {
    return {.maxBytes = uint64_t(kMaxXmlBytes),
            .maxDepth = unsigned(kMaxXmlDepth),
            .maxElements = uint64_t(kMaxXmlElements),
            .namespaces = namespaces == XmlNamespaces::kChecked};
}

bool Refuse(std::string* why, const std::string& fault) {
    if (why != nullptr) {
        *why = fault;
    }
    return false;
}

}  // namespace

bool IsStrictXml(std::string_view text, std::string* why, XmlNamespaces namespaces) {
    return IsWellFormedXmlText(text, why, StrictLimits(namespaces));
}

bool IsStrictXmlFile(const std::string& path, std::string* why, XmlNamespaces namespaces) {
    // O_NOFOLLOW: a bookkeeping part is a file of the workspace, never a link
    // to one elsewhere; O_NONBLOCK: a FIFO at the path must not hang the check.
    platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat st {};
    if (!fd.IsOpen() || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return Refuse(why, "not a readable file");
    }
    if (st.st_size > kMaxXmlBytes) {
        // Too big to be a bookkeeping part: refused without reading a byte.
        return Refuse(why, "larger than " + std::to_string(kMaxXmlBytes) + " bytes");
    }
    CheckXmlStream check(StrictLimits(namespaces));
    return CheckXmlFileContents(fd.Get(), check) || Refuse(why, check.Reason());
}

}  // namespace mendora
