// MendXmlPart.cpp -- make a cut or malformed XML part well-formed again, keeping what it held
#include "MendXmlPart.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <climits>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "PrepareXmlTail.h"
#include "XmlEncoding.h"
#include "XmlMendWriter.h"
#include "XmlWellFormed.h"

namespace mendora {

namespace {

// Recover: keep going after errors. NONET: no network. NOCDATA: CDATA comes as
// text. NOERROR/NOWARNING: nothing printed. IGNORE_ENC: the text is UTF-8,
// whatever its declaration says. Not NOENT (no entity is ever substituted),
// not DTDLOAD or DTDATTR (no DTD is read), not HUGE (libxml2's own bounds on
// depth, name and text length stay in force).
constexpr int kParseOptions = XML_PARSE_RECOVER | XML_PARSE_NONET | XML_PARSE_NOCDATA |
                              XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_IGNORE_ENC;

struct MendState {
    XmlMendWriter writer;
    // Reused from element to element.
    std::vector<XmlMendWriter::Namespace> namespaces;
    std::vector<XmlMendWriter::Attribute> attributes;
    bool started = false;  // the parse began: its input was set up
    size_t errors = 0;
    size_t maxErrors = 0;
    std::string firstError;
    bool outOfMemory = false;
};

MendState& State(void* ctx) {
    return *static_cast<MendState*>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
}

// Ends the parse the way libxml2 ends one itself, without freeing the input
// under the parser's feet.
void EndParse(void* ctx) {
    auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    ctxt->disableSAX = 1;
    ctxt->instate = XML_PARSER_EOF;
}

// Runs one event; memory running out ends the parse, and the part fails.
template <typename Event>
void Guarded(void* ctx, Event event) {
    try {
        event(State(ctx));
    } catch (const std::bad_alloc&) {
        State(ctx).outOfMemory = true;
        EndParse(ctx);
    }
}

std::string_view Text(const xmlChar* s) {
    return s == nullptr ? std::string_view() : std::string_view(reinterpret_cast<const char*>(s));
}

std::string_view Text(const xmlChar* s, int length) {
    return std::string_view(reinterpret_cast<const char*>(s), size_t(length));
}

// Nothing is loaded from outside the part, whatever the document asks for.
xmlParserInputPtr RefuseExternalEntity(const char*, const char*, xmlParserCtxtPtr) {
    return nullptr;
}

void InitLibxml2() {
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(&RefuseExternalEntity);
    });
}

// Counts errors and, past the limit, ends the parse. libxml2 2.12 and later
// hand the error over const; the handler takes either form.
template <typename Error>
void OnError(void* userData, Error* error) {
    MendState& state = State(userData);
    if (error != nullptr && error->code == XML_ERR_NO_MEMORY) {
        state.outOfMemory = true;
        EndParse(userData);
        return;
    }
    if (state.errors++ == 0 && error != nullptr && error->message != nullptr) {
        state.firstError = error->message;
        while (!state.firstError.empty() && state.firstError.back() == '\n') {
            state.firstError.pop_back();
        }
    }
    if (state.errors >= state.maxErrors) {
        EndParse(userData);
    }
}

void XMLCALL OnStart(void* ctx, const xmlChar* local, const xmlChar* prefix, const xmlChar* uri,
                     int namespaceCount, const xmlChar** namespaces, int attributeCount,
                     int defaulted, const xmlChar** attributes) {
    // Attributes a document type's defaults added come last: they were never
    // in the part, and the document type goes.
    attributeCount -= defaulted;
    Guarded(ctx, [&](MendState& state) {
        std::vector<XmlMendWriter::Namespace>& declared = state.namespaces;
        declared.clear();
        for (int i = 0; i < namespaceCount; ++i) {
            declared.push_back({Text(namespaces[2 * i]), Text(namespaces[2 * i + 1]),
                                namespaces[2 * i] != nullptr});
        }
        std::vector<XmlMendWriter::Attribute>& attrs = state.attributes;
        attrs.clear();
        for (int i = 0; i < attributeCount; ++i) {
            const xmlChar* const* a = attributes + 5 * i;
            attrs.push_back({Text(a[0]), Text(a[1]), a[1] != nullptr,
                             a[1] == nullptr || a[2] != nullptr, Text(a[2]),
                             Text(a[3], int(a[4] - a[3]))});
        }
        state.writer.Start(Text(local), Text(prefix), prefix != nullptr,
                           prefix == nullptr || uri != nullptr, declared, attrs);
    });
}

void XMLCALL OnEnd(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
    Guarded(ctx, [](MendState& state) { state.writer.End(); });
}

void XMLCALL OnText(void* ctx, const xmlChar* text, int length) {
    Guarded(ctx, [&](MendState& state) { state.writer.Text(Text(text, length)); });
}

// A comment or instruction met inside the document type is dropped with it.
void XMLCALL OnComment(void* ctx, const xmlChar* value) {
    if (static_cast<xmlParserCtxtPtr>(ctx)->inSubset == 0) {
        Guarded(ctx, [&](MendState& state) { state.writer.Comment(Text(value)); });
    }
}

void XMLCALL OnInstruction(void* ctx, const xmlChar* target, const xmlChar* data) {
    if (static_cast<xmlParserCtxtPtr>(ctx)->inSubset == 0) {
        Guarded(ctx, [&](MendState& state) { state.writer.Instruction(Text(target), Text(data)); });
    }
}

void XMLCALL OnStartDocument(void* ctx) {
    State(ctx).started = true;
    xmlSAX2StartDocument(ctx);
}

// An entity reference names an entity whose declaration is gone: dropped.
void XMLCALL OnReference(void*, const xmlChar*) {}

// The parser's events go to the writer, and no tree is built. A document type
// declaration is dropped: without these callbacks it declares no entity,
// default attribute or element, and no external subset is fetched.
void Stream(xmlSAXHandler& sax) {
    sax.internalSubset = nullptr;
    sax.externalSubset = nullptr;
    sax.entityDecl = nullptr;
    sax.unparsedEntityDecl = nullptr;
    sax.attributeDecl = nullptr;
    sax.elementDecl = nullptr;
    sax.notationDecl = nullptr;
    sax.resolveEntity = nullptr;
    sax.startDocument = &OnStartDocument;
    sax.startElement = nullptr;
    sax.endElement = nullptr;
    sax.startElementNs = &OnStart;
    sax.endElementNs = &OnEnd;
    sax.characters = &OnText;
    sax.ignorableWhitespace = &OnText;
    sax.cdataBlock = &OnText;
    sax.reference = &OnReference;
    sax.comment = &OnComment;
    sax.processingInstruction = &OnInstruction;
    sax.serror = &OnError;
}

struct CtxtFree {
    void operator()(xmlParserCtxt* ctxt) const { xmlFreeParserCtxt(ctxt); }
};

bool Fail(std::string* why, const std::string& reason) {
    if (why != nullptr) {
        *why = reason;
    }
    return false;
}

}  // namespace

bool MendXmlPart(std::string_view decoded, std::string* mended, std::string* why,
                 const MendLimits& limits, size_t* readable) {
    mended->clear();
    if (decoded.size() > limits.maxInputBytes || decoded.size() > size_t(INT_MAX)) {
        return Fail(why, "too large to mend (" + std::to_string(decoded.size()) + " bytes)");
    }
    InitLibxml2();
    MendState state;
    state.maxErrors = limits.maxErrors;
    std::string out;
    bool standalone = false;
    try {
        // Whatever its encoding, the part is read as UTF-8 from here on, by
        // one path: its tail closed and its crowded start tags cut alike.
        const std::string text = PrepareXmlTail(XmlPartAsUtf8(decoded));
        if (readable != nullptr) {
            *readable = text.size();
        }
        const std::unique_ptr<xmlParserCtxt, CtxtFree> ctxt(xmlNewParserCtxt());
        if (ctxt == nullptr || ctxt->sax == nullptr) {
            return Fail(why, "out of memory");
        }
        Stream(*ctxt->sax);
        ctxt->_private = &state;
        xmlFreeDoc(xmlCtxtReadMemory(ctxt.get(), text.data(), int(text.size()), nullptr, nullptr,
                                     kParseOptions));
        standalone = ctxt->standalone == 1;
        // libxml2 copies the text before it parses; when that fails it says
        // nothing, and nothing begins.
        state.outOfMemory = state.outOfMemory || ctxt->errNo == XML_ERR_NO_MEMORY ||
                            (!state.started && state.errors == 0 && !text.empty());
        if (!state.outOfMemory) {
            out = state.writer.Finish(standalone);
        }
    } catch (const std::bad_alloc&) {
        state.outOfMemory = true;
    }
    if (state.outOfMemory) {
        return Fail(why, "memory ran out while mending it");
    }
    if (out.empty()) {
        return Fail(why, "no root element" +
                             (state.firstError.empty() ? "" : " (" + state.firstError + ")"));
    }
    std::string strict;
    if (!IsWellFormedXmlText(out, &strict, {.maxBytes = out.size()})) {
        return Fail(why, "the mended part is not well-formed: " + strict);
    }
    *mended = std::move(out);
    if (why != nullptr) {
        *why = state.firstError;
    }
    return true;
}

}  // namespace mendora
