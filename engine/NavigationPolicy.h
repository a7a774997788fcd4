// NavigationPolicy.h -- what a page view may load: archive pages only, the web in the browser
//
// Internal to the engine.
#pragma once

#include <webkit2/webkit2.h>

#include <string_view>

namespace engine {

// True for "this://app/..." addresses, the only ones a window shows.
bool IsArchiveAddress(std::string_view address);

// What to do with a navigation of a window to `address`.
enum class Navigation { Follow, OpenInBrowser, Refuse };
Navigation ClassifyNavigation(std::string_view address);

// Connects the view's decide-policy: archive pages are followed, http, https and mailto
// addresses go to the default program (the window stays where it is), everything else is
// refused. New windows are never opened by a page this way.
void KeepInsideArchive(WebKitWebView* webView);

}  // namespace engine
