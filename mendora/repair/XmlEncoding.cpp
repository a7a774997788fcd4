// XmlEncoding.cpp -- read an XML part in the encoding it declares, not as UTF-8 alone
#include "XmlEncoding.h"

#include <array>
#include <cerrno>
#include <map>
#include <mutex>
#include <optional>

#include "platform/Text.h"

namespace mendora {
namespace {

using ByteTable = std::array<int, 256>;

class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(::iconv_open(to, from)) {}
    ~Iconv() {
        if (cd_ != iconv_t(-1)) {
            ::iconv_close(cd_);
        }
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    iconv_t Get() const { return cd_; }

private:
    iconv_t cd_;
};

// The character each byte stands for, when `encoding` gives every byte one
// character of its own (or none: -1) and keeps the ASCII that XML markup needs
// where ASCII has it, as expat's unknown-encoding handler requires. Nullopt for
// any other encoding.
std::optional<ByteTable> ProbeSingleByte(const std::string& encoding) {
    const Iconv cd("UTF-32LE", encoding.c_str());
    if (cd.Get() == iconv_t(-1)) {
        return std::nullopt;
    }
    ByteTable table{};
    for (int byte = 0; byte < 256; ++byte) {
        ::iconv(cd.Get(), nullptr, nullptr, nullptr, nullptr);  // the initial shift state
        char in = char(byte);
        unsigned char out[8] = {};
        char* inPtr = &in;
        char* outPtr = reinterpret_cast<char*>(out);
        size_t inLeft = 1, outLeft = sizeof out;
        if (::iconv(cd.Get(), &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1)) {
            if (errno != EILSEQ) {
                return std::nullopt;  // the start of a longer sequence
            }
            table[byte] = -1;
            continue;
        }
        if (sizeof out - outLeft != 4) {
            return std::nullopt;  // a shift, or more than one character
        }
        table[byte] = int(out[0] | out[1] << 8 | out[2] << 16 | unsigned(out[3]) << 24);
    }
    // expat: every ASCII character markup may use, but for "$@\^`{}~", is
    // the one byte ASCII gives it.
    for (int byte = 0; byte < 0x80; ++byte) {
        const bool needed =
            byte == '\t' || byte == '\n' || byte == '\r' ||
            (byte >= 0x20 && byte < 0x7F &&
             std::string_view("$@\\^`{}~").find(char(byte)) == std::string_view::npos);
        if (needed && table[byte] != byte) {
            return std::nullopt;
        }
    }
    return table;
}

// ProbeSingleByte, once per encoding for the whole process (the parts are
// checked on several threads).
const ByteTable* SingleByteTable(const std::string& encoding) {
    static std::mutex mutex;
    static std::map<std::string, std::optional<ByteTable>> tables;
    const std::lock_guard lock(mutex);
    auto it = tables.find(encoding);
    if (it == tables.end()) {
        it = tables.emplace(encoding, ProbeSingleByte(encoding)).first;
    }
    return it->second ? &*it->second : nullptr;
}

int XMLCALL OnUnknownEncoding(void*, const XML_Char* name, XML_Encoding* info) {
    const ByteTable* table = name != nullptr ? SingleByteTable(name) : nullptr;
    if (table == nullptr) {
        return XML_STATUS_ERROR;
    }
    for (size_t byte = 0; byte < 256; ++byte) {
        info->map[byte] = (*table)[byte];
    }
    info->data = nullptr;
    info->convert = nullptr;
    info->release = nullptr;
    return XML_STATUS_OK;
}

// The value of encoding="..." in the declaration `head` starts with (ASCII).
std::string DeclaredEncoding(std::string_view declaration) {
    const size_t at = declaration.find("encoding");
    if (at == std::string_view::npos) {
        return {};
    }
    size_t i = at + 8;
    while (i < declaration.size() &&
           (declaration[i] == ' ' || declaration[i] == '=' || declaration[i] == '\t' ||
            declaration[i] == '\r' || declaration[i] == '\n')) {
        ++i;
    }
    if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\'')) {
        return {};
    }
    const size_t close = declaration.find(declaration[i], i + 1);
    return close == std::string_view::npos ? std::string()
                                           : std::string(declaration.substr(i + 1, close - i - 1));
}

// What expat reads of an ASCII-compatible document declaring `name`.
XmlByteForm Declared(const std::string& name) {
    if (name.empty()) {
        return {};
    }
    const std::string lower = platform::LowerAscii(name);
    static constexpr std::string_view kExpatOwn[] = {
        "utf-8", "utf8", "iso-8859-1", "iso_8859-1", "latin1", "us-ascii", "ascii", "utf-16"};
    for (const std::string_view own : kExpatOwn) {
        if (lower == own) {
            return {lower == "utf8" ? "UTF-8" : name, true};
        }
    }
    if (SingleByteTable(name) != nullptr) {
        return {name, true};
    }
    // Unknown to iconv too: expat refuses it, which is the verdict.
    const Iconv cd("UTF-8", name.c_str());
    return {name, cd.Get() == iconv_t(-1)};
}

std::string_view Bytes(const char* literal, size_t length) {
    return std::string_view(literal, length);
}

}  // namespace

XmlByteForm SniffXmlByteForm(std::string_view head, bool complete, bool* known) {
    *known = true;
    const auto starts = [&](std::string_view prefix) { return head.starts_with(prefix); };
    if (head.size() < 4 && !complete) {
        *known = false;
        return {};
    }
    // Appendix F, in its order: the four-byte marks before the two-byte ones.
    if (starts(Bytes("\0\0\xFE\xFF", 4)) || starts(Bytes("\0\0\0<", 4))) {
        return {"UTF-32BE", false};
    }
    if (starts(Bytes("\xFF\xFE\0\0", 4)) || starts(Bytes("<\0\0\0", 4))) {
        return {"UTF-32LE", false};
    }
    if (starts("\xEF\xBB\xBF")) {
        return {};
    }
    if (starts("\xFE\xFF") || starts(Bytes("\0<\0?", 4))) {
        return {"UTF-16BE", true};
    }
    if (starts("\xFF\xFE") || starts(Bytes("<\0?\0", 4))) {
        return {"UTF-16LE", true};
    }
    const bool ebcdic = starts("\x4C\x6F\xA7\x94");
    if (!ebcdic && !starts("<?xm")) {
        return {};
    }
    std::string declaration(head.substr(0, kXmlSniffBytes));
    if (ebcdic) {
        // The declaration in the EBCDIC every code page shares for it.
        std::string ascii;
        Utf8Converter read("IBM037");
        read.Convert(declaration, false, &ascii);
        declaration = ascii;
    }
    const size_t end = declaration.find("?>");
    if (end == std::string::npos && !complete && head.size() < kXmlSniffBytes) {
        *known = false;
        return {};
    }
    const std::string name = DeclaredEncoding(declaration.substr(0, end));
    if (ebcdic) {
        return {name.empty() ? "IBM037" : name, false};
    }
    return Declared(name);
}

void TeachEncodings(XML_Parser parser) {
    XML_SetUnknownEncodingHandler(parser, &OnUnknownEncoding, nullptr);
}

Utf8Converter::Utf8Converter(const std::string& from) : cd_(::iconv_open("UTF-8", from.c_str())) {}

Utf8Converter::~Utf8Converter() {
    if (cd_ != iconv_t(-1)) {
        ::iconv_close(cd_);
    }
}

bool Utf8Converter::Convert(std::string_view bytes, bool last, std::string* out) {
    if (!IsOpen()) {
        return false;
    }
    pending_.append(bytes);
    char* in = pending_.data();
    size_t inLeft = pending_.size();
    bool ok = true;
    while (inLeft > 0) {
        char buffer[16384];
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t done = ::iconv(cd_, &in, &inLeft, &outPtr, &outLeft);
        out->append(buffer, sizeof buffer - outLeft);
        if (done != size_t(-1)) {
            continue;
        }
        if (errno == E2BIG) {
            continue;
        }
        // EINVAL: a sequence the piece cut, which the next may finish.
        ok = errno == EINVAL && !last;
        break;
    }
    pending_.erase(0, pending_.size() - inLeft);
    if (!ok) {
        pending_.clear();
    }
    return ok;
}

std::string XmlPartAsUtf8(std::string_view bytes) {
    bool known = false;
    const XmlByteForm form = SniffXmlByteForm(bytes, true, &known);
    const std::string lower = platform::LowerAscii(form.encoding);
    if (lower == "utf-8" || lower == "utf-16") {
        return std::string(bytes);  // UTF-8 already, or a declaration no reader believes
    }
    Utf8Converter converter(form.encoding);
    if (!converter.IsOpen()) {
        return std::string(bytes);
    }
    std::string text;
    converter.Convert(bytes, true, &text);
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.erase(0, 3);
    }
    return text;
}

}  // namespace mendora
