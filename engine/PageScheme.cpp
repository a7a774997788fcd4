// PageScheme.cpp -- the "this" URI scheme: archive items served to the page views
#include "PageScheme.h"

#include "MimeType.h"
#include "PageWindow.h"

namespace engine {

// Answers page requests for the "this" scheme out of the archive. A request leads from its web
// view to the window and on to the root window's load handler, which is asked for the cleaned
// address; the bytes found go back as a stream with a type, this policy and a no-store header. A
// request that can't be resolved ends in a not-found error. The scheme has to be registered on a
// context before its views can load such addresses.
const char kPageContentSecurityPolicy[] =
    "default-src this:; script-src this: 'unsafe-inline'; style-src this: 'unsafe-inline'; "
    "img-src this: data: blob:; font-src this: data:; connect-src this:; media-src this:; "
    "object-src 'none'; frame-src this:; base-uri this:; form-action 'none'";

namespace {

// Finishing with an error doesn't take ownership of it, so it is freed here. Callers must return
// afterwards, as a request is finished once.
void FailRequest(WebKitURISchemeRequest* request, const char* why) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, why);
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

void ServePageItemCb(WebKitURISchemeRequest* request, gpointer) {
    WebKitWebView* webView = webkit_uri_scheme_request_get_web_view(request);
    PageWindow* window = webView ? PageWindow::FromWebView(webView) : nullptr;
    // A view can outlast its window, whose teardown clears the link that FromWebView reads; a late
    // request then ends here. The handler is tested on the root because dialogs use the root's,
    // not their own.
    if (!window || !window->Root()->LoadData()) {
        FailRequest(request, "no page host for this view");
        return;
    }
    std::string address = RequestAddress(webkit_uri_scheme_request_get_uri(request));
    ArchiveBytes item;
    // An empty address marks a failed decode and is turned away before the handler is called.
    if (address.empty() || !window->Root()->LoadData()(address, &item)) {
        FailRequest(request, "not in the page archive");
        return;
    }
    // The bytes belong to the archive, which stays open while pages are shown.
    GInputStream* stream =
        g_memory_input_stream_new_from_data(item.data, static_cast<gssize>(item.length), nullptr);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(item.length));
    std::string type(MimeTypeForPath(address));
    webkit_uri_scheme_response_set_content_type(response, type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Security-Policy", kPageContentSecurityPolicy);
    soup_message_headers_append(headers, "Cache-Control", "no-store");
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
    webkit_uri_scheme_response_set_status(response, 200, "OK");
    webkit_uri_scheme_request_finish_with_response(request, response);
    // The finished request holds what it still needs, so the local references to the response and
    // stream are dropped.
    g_object_unref(response);
    g_object_unref(stream);
}

}  // namespace

std::string RequestAddress(std::string_view uri) {
    // The cut comes before decoding, so an escaped "%3F" stays part of the item name: "a%3Fb?x"
    // gives "a?b". With neither mark present, end is npos and substr keeps the whole text.
    std::size_t end = uri.find_first_of("?#");
    std::string raw(uri.substr(0, end));
    gchar* decoded = g_uri_unescape_string(raw.c_str(), nullptr);
    // The decoder returns null on failure, and a std::string must not be built from null.
    std::string address = decoded ? decoded : "";
    g_free(decoded);
    return address;
}

void RegisterPageScheme(WebKitWebContext* context) {
    // No user data is passed: the callback finds its window through the request, so one
    // registration serves all views of the context.
    webkit_web_context_register_uri_scheme(context, "this", ServePageItemCb, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, "this");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "this");
}

}  // namespace engine
