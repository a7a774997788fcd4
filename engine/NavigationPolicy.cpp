// NavigationPolicy.cpp -- keep every window on archive pages; send web addresses to the browser
#include "NavigationPolicy.h"

#include <array>

#include "DefaultProgram.h"
#include "PageWindow.h"

namespace engine {

namespace {

constexpr std::string_view kAppPrefix = "this://app/";
constexpr std::array<std::string_view, 3> kBrowserSchemes = {"http://", "https://", "mailto:"};

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           g_ascii_strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

// A file dropped on a window makes WebKit navigate to its file:// address: the page is kept,
// and the file is offered to it as one the user opened.
bool OfferDroppedFile(WebKitWebView* webView, std::string_view address) {
    if (!StartsWithNoCase(address, "file://")) {
        return false;
    }
    const std::string text(address);
    gchar* path = g_filename_from_uri(text.c_str(), nullptr, nullptr);
    PageWindow* window = PageWindow::FromWebView(webView);
    if (path != nullptr && window != nullptr && g_file_test(path, G_FILE_TEST_IS_REGULAR)) {
        window->Root()->OfferFile(path);
    }
    g_free(path);
    return true;
}

gboolean DecidePolicyCb(WebKitWebView* webView, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    std::string_view address = uri ? uri : "";
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        OfferDroppedFile(webView, address)) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    Navigation verdict = ClassifyNavigation(address);
    if (verdict == Navigation::Follow && type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    if (verdict == Navigation::OpenInBrowser && webkit_navigation_action_is_user_gesture(action)) {
        OpenWithDefaultProgram(std::string(address));
    }
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

}  // namespace

bool IsArchiveAddress(std::string_view address) {
    return address.starts_with(kAppPrefix);
}

Navigation ClassifyNavigation(std::string_view address) {
    if (IsArchiveAddress(address) || address == "about:blank") {
        return Navigation::Follow;  // about:blank holds nothing; a test driver may ask for it
    }
    for (std::string_view scheme : kBrowserSchemes) {
        if (StartsWithNoCase(address, scheme)) {
            return Navigation::OpenInBrowser;
        }
    }
    return Navigation::Refuse;
}

void KeepInsideArchive(WebKitWebView* webView) {
    g_signal_connect(webView, "decide-policy", G_CALLBACK(DecidePolicyCb), nullptr);
}

}  // namespace engine
