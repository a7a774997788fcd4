// Bridge.cpp -- host.js injected into archive pages; the message handler and its dispatch
#include "Bridge.h"

#include <memory>

#include "Facilities.h"
#include "NavigationPolicy.h"
#include "PageWindow.h"
#include "ScriptReply.h"
#include "ScriptValues.h"

// Builds the content manager that gives an archive page its link to the program.
// NewBridgeContentManager injects two scripts and connects MessageCb, which checks the page's
// address and sends each message either to CallNative, for the main window's script-call handler,
// or to RunFacility. A shared ScriptReply travels with the message, so whoever ends up holding it
// can answer after MessageCb has returned.
extern "C" GResource* engine_js_get_resource(void);

namespace engine {

namespace {

// Must stay equal to the detail after "::" in the signal name connected below, or messages arrive
// with no callback.
constexpr char kHandlerName[] = "mendora";
// WebKit's allow list for the injected scripts, ended by the null pointer; pages at other
// addresses do not get them.
const char* const kArchivePages[] = {"this://app/*", nullptr};

std::string HostScript() {
    GBytes* bytes = g_resource_lookup_data(engine_js_get_resource(), "/org/mendora/engine/host.js",
                                           G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    gsize size = 0;
    const char* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    // The size is passed because resource bytes need not end in a null character.
    std::string script(data, size);
    g_bytes_unref(bytes);
    return script;
}

void AddScript(WebKitUserContentManager* content, const std::string& source) {
    WebKitUserScript* script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kArchivePages, nullptr);
    webkit_user_content_manager_add_script(content, script);
    // The content manager keeps its own reference, so the one from the constructor is dropped
    // here.
    webkit_user_script_unref(script);
}

void CallNative(PageWindow& window, JSCValue* params, const std::shared_ptr<ScriptReply>& reply) {
    const Window::ScriptCallHandler& handler = window.Root()->ScriptCall();
    std::string name = StringField(params, "name");
    JSCValue* arguments = jsc_value_object_get_property(params, "args");
    // A list longer than any method takes is refused before a single argument is converted.
    const int count = IntField(arguments, "length", -1);
    // The fallback length of -1 fails the first test, so arguments without a length are refused as
    // well.
    if (count < 0 || size_t(count) > window.Root()->MaxArguments()) {
        g_object_unref(arguments);
        reply->Reject("no native method " + name + " takes " + std::to_string(count) +
                      " arguments");
        return;
    }
    std::vector<Value> values = ValuesFromArguments(arguments);
    g_object_unref(arguments);
    // The copy of the shared pointer in the lambda keeps the reply alive if the handler stores the
    // callback and answers later.
    const Window::ScriptAnswer answer = [reply](const Value& result) {
        reply->ReturnValue(result);
    };
    // An unset handler and an empty name are tested first, so the handler runs only with a name to
    // look up; false from it means the call was not taken, and the page gets a rejection.
    if (!handler || name.empty() || !handler(name, values, answer)) {
        reply->Reject("no native method " + name + " with " + std::to_string(values.size()) +
                      " arguments");
    }
}

gboolean MessageCb(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                   gpointer self) {
    auto* window = static_cast<PageWindow*>(self);
    auto pending = std::make_shared<ScriptReply>(reply, jsc_value_get_context(message));
    const gchar* uri = webkit_web_view_get_uri(window->WebView());
    // The view's current address is checked for every message, before any field of it is read.
    if (!uri || !IsArchiveAddress(uri)) {
        pending->Reject("only pages of the archive reach the program");
        return TRUE;
    }
    std::string method = StringField(message, "method");
    JSCValue* params = jsc_value_is_object(message)
                           ? jsc_value_object_get_property(message, "params")
                           : jsc_value_new_undefined(jsc_value_get_context(message));
    // A "native" message whose params are not an object falls through to RunFacility, whose table
    // has no such name, and so ends as a rejection.
    if (method == "native" && jsc_value_is_object(params)) {
        CallNative(*window, params, pending);
    } else if (!RunFacility(*window, method, params, pending)) {
        pending->Reject("no host facility " + method);
    }
    g_object_unref(params);
    return TRUE;
}

}  // namespace

std::string ScriptStringLiteral(const std::string& text) {
    std::string literal = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\' || c < 0x20 || c == '<') {
            char escaped[8];
            g_snprintf(escaped, sizeof escaped, "\\u%04x", c);
            literal += escaped;
        } else {
            literal += static_cast<char>(c);
        }
    }
    // U+2028 and U+2029 end a line in older script parsers; \u escapes keep them inert.
    for (auto [raw, escaped] : {std::pair<const char*, const char*>{"\xE2\x80\xA8", "\\u2028"},
                                {"\xE2\x80\xA9", "\\u2029"}}) {
        // The search resumes at the replaced spot; the escape is plain ASCII and cannot match
        // again, so the loop ends.
        for (std::size_t at = literal.find(raw); at != std::string::npos;
             at = literal.find(raw, at)) {
            literal.replace(at, 3, escaped);
        }
    }
    return literal + "\"";
}

WebKitUserContentManager* NewBridgeContentManager(PageWindow* window,
                                                  const std::string& parametersJson) {
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    AddScript(content, "window.__mendoraWindowParameters = JSON.parse(" +
                           ScriptStringLiteral(parametersJson) + ");");
    // `window` is handed to the signal as a bare pointer and must outlive the connection.
    AddScript(content, HostScript());
    // Connect before registering, so that no message can arrive unanswered.
    g_signal_connect(content, "script-message-with-reply-received::mendora", G_CALLBACK(MessageCb),
                     window);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, kHandlerName,
                                                                           nullptr);
    return content;
}

}  // namespace engine
