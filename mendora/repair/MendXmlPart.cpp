// MendXmlPart.cpp -- make a cut or malformed XML part well-formed again, keeping what it held
#include "MendXmlPart.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <climits>
#include <memory>
#include <mutex>

#include "PrepareXmlTail.h"
#include "WriteXmlTree.h"
#include "XmlWellFormed.h"

namespace mendora {

namespace {

// Recover: keep going after errors. NONET: no network. NOCDATA: CDATA comes as
// text. NOERROR/NOWARNING: nothing printed. Not NOENT (no entity is ever
// substituted), not DTDLOAD or DTDATTR (no DTD is read), not HUGE (libxml2's
// own bounds on depth, name and text length stay in force).
constexpr int kParseOptions = XML_PARSE_RECOVER | XML_PARSE_NONET | XML_PARSE_NOCDATA |
                              XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

struct ParseState {
    size_t errors = 0;
    size_t maxErrors = 0;
    std::string firstError;
};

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

// Counts errors and, past the limit, ends the parse the way libxml2 ends one
// itself, without freeing the input under the parser's feet.
void OnError(void* userData, xmlErrorPtr error) {
    auto* ctxt = static_cast<xmlParserCtxtPtr>(userData);
    auto* state = static_cast<ParseState*>(ctxt->_private);
    if (state->errors++ == 0 && error != nullptr && error->message != nullptr) {
        state->firstError = error->message;
        while (!state->firstError.empty() && state->firstError.back() == '\n') {
            state->firstError.pop_back();
        }
    }
    if (state->errors >= state->maxErrors) {
        ctxt->disableSAX = 1;
        ctxt->instate = XML_PARSER_EOF;
    }
}

// libxml2's own handlers hang a comment or instruction met inside the
// document type on its node, which is never made here (and would leak).
void XMLCALL OnComment(void* ctx, const xmlChar* value) {
    if (static_cast<xmlParserCtxtPtr>(ctx)->inSubset == 0) {
        xmlSAX2Comment(ctx, value);
    }
}

void XMLCALL OnInstruction(void* ctx, const xmlChar* target, const xmlChar* data) {
    if (static_cast<xmlParserCtxtPtr>(ctx)->inSubset == 0) {
        xmlSAX2ProcessingInstruction(ctx, target, data);
    }
}

// A document type declaration is dropped: without these callbacks it declares
// no entity, default attribute or element, and no external subset is fetched.
void IgnoreDoctype(xmlSAXHandler& sax) {
    sax.internalSubset = nullptr;
    sax.externalSubset = nullptr;
    sax.entityDecl = nullptr;
    sax.unparsedEntityDecl = nullptr;
    sax.attributeDecl = nullptr;
    sax.elementDecl = nullptr;
    sax.notationDecl = nullptr;
    sax.resolveEntity = nullptr;
    sax.comment = &OnComment;
    sax.processingInstruction = &OnInstruction;
}

struct CtxtFree {
    void operator()(xmlParserCtxt* ctxt) const { xmlFreeParserCtxt(ctxt); }
};
struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

std::unique_ptr<xmlDoc, DocFree> ParseRecovering(const std::string& text, XmlTextForm form,
                                                 ParseState& state) {
    std::unique_ptr<xmlParserCtxt, CtxtFree> ctxt(xmlNewParserCtxt());
    if (ctxt == nullptr || ctxt->sax == nullptr) {
        return nullptr;
    }
    IgnoreDoctype(*ctxt->sax);
    ctxt->sax->serror = &OnError;
    ctxt->_private = &state;
    // The UTF-8 text was checked byte by byte: an encoding named in its
    // declaration is not believed.
    const bool utf8 = form == XmlTextForm::kUtf8;
    return std::unique_ptr<xmlDoc, DocFree>(xmlCtxtReadMemory(
        ctxt.get(), text.data(), int(text.size()), nullptr, utf8 ? "UTF-8" : nullptr,
        kParseOptions | (utf8 ? XML_PARSE_IGNORE_ENC : 0)));
}

bool Fail(std::string* why, const std::string& reason) {
    if (why != nullptr) {
        *why = reason;
    }
    return false;
}

}  // namespace

bool MendXmlPart(std::string_view decoded, std::string* mended, std::string* why,
                 const MendLimits& limits) {
    mended->clear();
    if (decoded.size() > limits.maxInputBytes || decoded.size() > size_t(INT_MAX)) {
        return Fail(why, "too large to mend (" + std::to_string(decoded.size()) + " bytes)");
    }
    InitLibxml2();
    const XmlTextForm form = DetectXmlTextForm(decoded);
    const std::string text = PrepareXmlTail(decoded, form);
    ParseState state;
    state.maxErrors = limits.maxErrors;
    const auto doc = ParseRecovering(text, form, state);
    std::string out = doc != nullptr ? WriteXmlTree(*doc) : std::string();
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
