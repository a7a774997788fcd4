// Bridge.h -- the script side of a page view: host.js injected, one message handler answering
//
// Internal to the engine. Pages send {method, params} through the handler "mendora"; method
// "native" carries {name, args} to the main window's script-call handler, every other method
// names a host facility (Facilities.h). Only pages served from the archive are answered.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace engine {

class PageWindow;

// A content manager for `window`'s view: host.js at document start of archive pages, the
// window's parameters (JSON text) for host.parameters, and the message handler.
WebKitUserContentManager* NewBridgeContentManager(PageWindow* window,
                                                  const std::string& parametersJson);

// `text` as a script string literal ("..." with every character that could end it escaped).
std::string ScriptStringLiteral(const std::string& text);

}  // namespace engine
