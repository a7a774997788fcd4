// PageScheme.h -- the "this" URI scheme: archive items served to the page views
//
// Internal to the engine.
#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

namespace engine {

// Registers "this" with `context` (secure, so pages count as a secure context; CORS-enabled,
// so pages may load script modules). Requests are answered through the load handler of the
// requesting view's main window.
void RegisterPageScheme(WebKitWebContext* context);

// The address a load handler is asked for: the request's address without its query or
// fragment, with %-escapes decoded ("this://app/a%20b.html?x#y" -> "this://app/a b.html").
// An escape that decodes to NUL or a malformed one leaves the address empty.
std::string RequestAddress(std::string_view uri);

// The security policy sent with every item: nothing may be loaded from outside the archive
// (no remote content), scripts and styles only from it (inline ones allowed).
extern const char kPageContentSecurityPolicy[];

}  // namespace engine
