// XmlWellFormed.h -- strict, streaming, bounded "is this well-formed XML" check (expat)
#pragma once

#include <expat.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace mendora {

// The largest content part the repair reads whole (to mend it, or to cut
// references out of it).
inline constexpr uint64_t kMaxContentPartBytes = uint64_t(128) << 20;

// What a strict check allows before it calls a document broken.
struct XmlCheckLimits {
    uint64_t maxBytes = uint64_t(64) << 20;
    unsigned maxDepth = 4096;
    uint64_t maxElements = UINT64_MAX;
    // Whether prefixes must be bound and names hold at most one colon, not at
    // either end, as every reader of a package insists for the parts it reads.
    bool namespaces = true;
};

class Utf8Converter;

// One pass over a document fed in pieces of any size, as they are read or
// decoded. Namespace-aware unless the limits say otherwise, as every reader of
// a package is: an unbound prefix is an error. A document type declaration is an error too
// (packages may not carry one), so no entity but the predefined ones and character references can
// appear, and nothing outside the document is ever read. The document is read in the
// encoding it declares (XmlEncoding.h): one that is well-formed in an encoding readers know
// passes, whatever its bytes are as UTF-8.
class CheckXmlStream {
public:
    explicit CheckXmlStream(XmlCheckLimits limits = {});
    ~CheckXmlStream();
    CheckXmlStream(const CheckXmlStream&) = delete;
    CheckXmlStream& operator=(const CheckXmlStream&) = delete;

    // False as soon as the bytes so far cannot start a well-formed document;
    // further calls then return false too.
    bool Feed(const char* data, size_t length);
    // Ends the document: true when everything fed was one well-formed document.
    bool Finish();
    // Why it failed, with the line and column: empty while it holds.
    const std::string& Reason() const { return reason_; }

private:
    static void XMLCALL OnStart(void* self, const XML_Char*, const XML_Char**);
    static void XMLCALL OnEnd(void* self, const XML_Char*);
    static void XMLCALL OnDoctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*,
                                  int);
    bool Parse(const char* data, size_t length, bool last);
    bool Pass(const char* data, size_t length, bool last);
    bool Sniff(const char* data, size_t length, bool last);
    void Stop(const std::string& why);

    XML_Parser parser_;
    // The first bytes, until they tell the document's encoding.
    std::string head_;
    bool sniffed_ = false;
    std::unique_ptr<Utf8Converter> converter_;  // for an encoding expat does not read
    std::string encoding_;
    std::string converted_;
    XmlCheckLimits limits_;
    uint64_t fed_ = 0;
    unsigned depth_ = 0;
    uint64_t elements_ = 0;
    bool failed_ = false;
    std::string reason_;
};

// The whole check on bytes held in memory.
bool IsWellFormedXmlText(std::string_view text, std::string* why = nullptr,
                         XmlCheckLimits limits = {});

// Feeds everything the open file `fd` holds to `check` and finishes it: true
// when it is one well-formed document. Read in pieces of up to 4 MiB, never
// more than the file holds, so checking thousands of small parts costs their
// bytes and not a large buffer each.
bool CheckXmlFileContents(int fd, CheckXmlStream& check);

// The whole check on a file, read once in pieces (never loaded whole). A file
// that does not open as a regular file is not well-formed.
bool IsWellFormedXmlFile(const std::string& path, std::string* why = nullptr,
                         XmlCheckLimits limits = {});

}  // namespace mendora
