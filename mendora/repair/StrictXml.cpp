// StrictXml.cpp -- a streaming well-formedness check with expat
#include "StrictXml.h"

#include <expat.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "platform/Files.h"

namespace mendora {
namespace {

struct ParserFree {
    void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

// One document fed in blocks; the handlers stop the parser on the first fault
// that expat itself would not report.
class StrictParser {
public:
    explicit StrictParser(XmlNamespaces namespaces)
        : parser_(namespaces == XmlNamespaces::kChecked ? XML_ParserCreateNS(nullptr, '\n')
                                                        : XML_ParserCreate(nullptr)) {
        if (parser_ == nullptr) {
            fault_ = "out of memory";
            return;
        }
        XML_SetUserData(parser_.get(), this);
        XML_SetElementHandler(parser_.get(), &StrictParser::Start, &StrictParser::End);
        XML_SetStartDoctypeDeclHandler(parser_.get(), &StrictParser::Doctype);
        // Without a DTD there is nothing to resolve; refuse rather than fetch.
        XML_SetParamEntityParsing(parser_.get(), XML_PARAM_ENTITY_PARSING_NEVER);
    }

    bool Feed(const char* data, size_t size, bool last) {
        if (!fault_.empty()) {
            return false;
        }
        bytes_ += int64_t(size);
        if (bytes_ > kMaxXmlBytes) {
            return Fail("larger than " + std::to_string(kMaxXmlBytes) + " bytes");
        }
        if (XML_Parse(parser_.get(), data, int(size), last) == XML_STATUS_OK) {
            return true;
        }
        if (fault_.empty()) {
            fault_ = "line " + std::to_string(XML_GetCurrentLineNumber(parser_.get())) + ": " +
                     XML_ErrorString(XML_GetErrorCode(parser_.get()));
        }
        return false;
    }

    const std::string& Fault() const { return fault_; }

    bool Fail(std::string fault) {
        fault_ = std::move(fault);
        if (parser_ != nullptr) {
            XML_StopParser(parser_.get(), XML_FALSE);
        }
        return false;
    }

private:
    static void XMLCALL Start(void* self, const XML_Char*, const XML_Char**) {
        auto* p = static_cast<StrictParser*>(self);
        if (++p->elements_ > kMaxXmlElements) {
            p->Fail("more than " + std::to_string(kMaxXmlElements) + " elements");
        } else if (++p->depth_ > kMaxXmlDepth) {
            p->Fail("elements nested deeper than " + std::to_string(kMaxXmlDepth));
        }
    }
    static void XMLCALL End(void* self, const XML_Char*) {
        --static_cast<StrictParser*>(self)->depth_;
    }
    static void XMLCALL Doctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*,
                                int) {
        static_cast<StrictParser*>(self)->Fail("a document type declaration");
    }

    std::unique_ptr<XML_ParserStruct, ParserFree> parser_;
    std::string fault_;
    int64_t bytes_ = 0;
    int64_t elements_ = 0;
    int depth_ = 0;
};

bool Verdict(const StrictParser& parser, bool ok, std::string* why) {
    if (!ok && why != nullptr) {
        *why = parser.Fault();
    }
    return ok;
}

}  // namespace

bool IsStrictXml(std::string_view text, std::string* why, XmlNamespaces namespaces) {
    StrictParser parser(namespaces);
    // Fed in blocks so that the byte bound holds before expat sees the bytes
    // and an int length never overflows.
    constexpr size_t kBlock = size_t(1) << 20;
    size_t offset = 0;
    do {
        const size_t size = std::min(kBlock, text.size() - offset);
        if (!parser.Feed(text.data() + offset, size, offset + size == text.size())) {
            return Verdict(parser, false, why);
        }
        offset += size;
    } while (offset < text.size());
    return Verdict(parser, true, why);
}

bool IsStrictXmlFile(const std::string& path, std::string* why, XmlNamespaces namespaces) {
    // O_NOFOLLOW: a bookkeeping part is a file of the workspace, never a link
    // to one elsewhere; O_NONBLOCK: a FIFO at the path must not hang the check.
    platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat st {};
    if (!fd.IsOpen() || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        if (why != nullptr) {
            *why = "not a readable file";
        }
        return false;
    }
    StrictParser parser(namespaces);
    if (st.st_size > kMaxXmlBytes) {
        // Too big to be a bookkeeping part: refused without reading a byte.
        return Verdict(parser,
                       parser.Fail("larger than " + std::to_string(kMaxXmlBytes) + " bytes"), why);
    }
    char block[65536];
    for (int64_t offset = 0;;) {
        const size_t got = platform::ReadAt(fd.Get(), block, sizeof block, offset);
        offset += int64_t(got);
        if (!parser.Feed(block, got, got < sizeof block)) {
            return Verdict(parser, false, why);
        }
        if (got < sizeof block) {
            return Verdict(parser, true, why);
        }
    }
}

}  // namespace mendora
