// XmlWellFormed.cpp -- strict, streaming, bounded "is this well-formed XML" check (expat)
#include "XmlWellFormed.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

#include "XmlEncoding.h"
#include "platform/Files.h"

namespace mendora {

namespace {

// expat 2.5 parses a token again from its start each time more bytes arrive
// while it is incomplete, so a megabyte-long attribute fed in small pieces costs
// its length times the number of pieces. Large pieces keep that to a few passes.
constexpr size_t kFilePiece = size_t(4) << 20;

}  // namespace

CheckXmlStream::CheckXmlStream(XmlCheckLimits limits)
    // The separator makes expat resolve prefixes (and refuse unbound ones).
    : parser_(limits.namespaces ? XML_ParserCreateNS(nullptr, '\x01') : XML_ParserCreate(nullptr)),
      limits_(limits) {
    if (parser_ == nullptr) {
        throw std::bad_alloc();
    }
    XML_SetUserData(parser_, this);
    XML_SetElementHandler(parser_, &OnStart, &OnEnd);
    XML_SetStartDoctypeDeclHandler(parser_, &OnDoctype);
    // Without a document type there is nothing to resolve; refuse rather than fetch.
    XML_SetParamEntityParsing(parser_, XML_PARAM_ENTITY_PARSING_NEVER);
    TeachEncodings(parser_);
}

CheckXmlStream::~CheckXmlStream() {
    XML_ParserFree(parser_);
}

void XMLCALL CheckXmlStream::OnStart(void* self, const XML_Char*, const XML_Char**) {
    auto* check = static_cast<CheckXmlStream*>(self);
    if (++check->elements_ > check->limits_.maxElements) {
        check->Stop("more than " + std::to_string(check->limits_.maxElements) + " elements");
    } else if (++check->depth_ > check->limits_.maxDepth) {
        check->Stop("elements nested more than " + std::to_string(check->limits_.maxDepth) +
                    " deep");
    }
}

void XMLCALL CheckXmlStream::OnEnd(void* self, const XML_Char*) {
    --static_cast<CheckXmlStream*>(self)->depth_;
}

void XMLCALL CheckXmlStream::OnDoctype(void* self, const XML_Char*, const XML_Char*,
                                       const XML_Char*, int) {
    static_cast<CheckXmlStream*>(self)->Stop("a document type declaration");
}

void CheckXmlStream::Stop(const std::string& why) {
    if (!failed_) {
        failed_ = true;
        reason_ = why + " at line " + std::to_string(XML_GetCurrentLineNumber(parser_)) +
                  ", column " + std::to_string(XML_GetCurrentColumnNumber(parser_));
    }
    XML_StopParser(parser_, XML_FALSE);
}

bool CheckXmlStream::Parse(const char* data, size_t length, bool last) {
    while (!failed_) {
        // XML_Parse takes an int length; feed larger buffers in slices.
        const int slice = int(std::min<size_t>(length, size_t(1) << 30));
        const bool final = last && size_t(slice) == length;
        if (XML_Parse(parser_, data, slice, final) == XML_STATUS_ERROR && !failed_) {
            Stop(XML_ErrorString(XML_GetErrorCode(parser_)));
        }
        data += slice;
        length -= size_t(slice);
        if (final || (length == 0 && !last)) {
            break;
        }
    }
    return !failed_;
}

// The bytes on their way to expat: as they are, or converted to UTF-8.
bool CheckXmlStream::Pass(const char* data, size_t length, bool last) {
    if (converter_ == nullptr) {
        return Parse(data, length, last);
    }
    converted_.clear();
    const bool read = converter_->Convert(std::string_view(data, length), last, &converted_);
    if (!Parse(converted_.data(), converted_.size(), last && read)) {
        return false;
    }
    if (!read) {
        Stop("a byte that is not " + encoding_);
    }
    return read;
}

// Holds the first bytes back until they tell how the rest is to be read.
bool CheckXmlStream::Sniff(const char* data, size_t length, bool last) {
    head_.append(data, length);
    bool known = false;
    const XmlByteForm form =
        SniffXmlByteForm(head_, last || head_.size() >= kXmlSniffBytes, &known);
    if (!known) {
        return true;
    }
    sniffed_ = true;
    if (!form.expatReads) {
        converter_ = std::make_unique<Utf8Converter>(form.encoding);
        encoding_ = form.encoding;
        if (!converter_->IsOpen()) {
            Stop("an encoding that cannot be read (" + form.encoding + ")");
            return false;
        }
        // Converted, it is UTF-8 whatever its declaration says.
        XML_SetEncoding(parser_, "UTF-8");
    }
    const std::string head = std::move(head_);
    head_.clear();
    return Pass(head.data(), head.size(), last);
}

bool CheckXmlStream::Feed(const char* data, size_t length) {
    if (failed_) {
        return false;
    }
    fed_ += length;
    if (fed_ > limits_.maxBytes) {
        Stop("more than " + std::to_string(limits_.maxBytes) + " bytes");
        return false;
    }
    return sniffed_ ? Pass(data, length, false) : Sniff(data, length, false);
}

bool CheckXmlStream::Finish() {
    if (failed_) {
        return false;
    }
    return sniffed_ ? Pass("", 0, true) : Sniff("", 0, true);
}

bool IsWellFormedXmlText(std::string_view text, std::string* why, XmlCheckLimits limits) {
    CheckXmlStream check(limits);
    const bool ok = check.Feed(text.data(), text.size()) && check.Finish();
    if (!ok && why != nullptr) {
        *why = check.Reason();
    }
    return ok;
}

bool CheckXmlFileContents(int fd, CheckXmlStream& check) {
    // One byte past the size the file has now: a file that holds what fstat
    // said is read in one piece, and its end seen by the next read.
    const auto size = platform::FileSize(fd);
    const size_t length = size_t(std::min<uint64_t>(size.value_or(kFilePiece) + 1, kFilePiece));
    const auto piece = std::make_unique_for_overwrite<char[]>(length);
    for (int64_t offset = 0;;) {
        const size_t got = platform::ReadAt(fd, piece.get(), length, offset);
        if (got == 0) {
            break;
        }
        if (!check.Feed(piece.get(), got)) {
            return false;
        }
        offset += int64_t(got);
    }
    return check.Finish();
}

bool IsWellFormedXmlFile(const std::string& path, std::string* why, XmlCheckLimits limits) {
    const platform::UniqueFd fd = platform::OpenRegularFile(path);
    if (!fd.IsOpen()) {
        if (why != nullptr) {
            *why = "not a regular file";
        }
        return false;
    }
    CheckXmlStream check(limits);
    const bool ok = CheckXmlFileContents(fd.Get(), check);
    if (!ok && why != nullptr) {
        *why = check.Reason();
    }
    return ok;
}

}  // namespace mendora
