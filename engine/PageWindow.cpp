// PageWindow.cpp -- frameless toplevels with one web view each, and their closing sequence
#include "PageWindow.h"

#include <utility>

#include "App_internal.h"
#include "Bridge.h"
#include "NavigationPolicy.h"
#include "ScriptReply.h"
#include "engine/App.h"

namespace engine {

namespace {

constexpr int kFirstWidth = 680;
constexpr int kFirstHeight = 525;
constexpr guint kClosingLimitSeconds = 30;
constexpr char kWindowKey[] = "engine-page-window";

PageWindow* rootWindow = nullptr;

// The browser's own menu (Back, Reload, Open Link in New Window, ...) has no place in the
// program's windows; pages that want a menu draw their own.
gboolean ContextMenuCb(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                       gpointer) {
    return TRUE;
}

// Runs the page's closing handlers and waits for them (host.js defines the function; a page
// without it closes at once).
constexpr char kRunClosingHandlers[] =
    "return window.__mendoraRunClosingHandlers ? await window.__mendoraRunClosingHandlers() "
    ": true;";

}  // namespace

Window* Window::CreateMain() {
    return PageWindow::CreateRoot();
}

PageWindow* PageWindow::CreateRoot() {
    if (rootWindow || !Started()) {
        return nullptr;
    }
    rootWindow = new PageWindow(nullptr, "null");
    return rootWindow;
}

WebKitWebView* PageWindow::RootWebView() {
    return rootWindow ? rootWindow->webView_ : nullptr;
}

PageWindow* PageWindow::FromWebView(WebKitWebView* webView) {
    return static_cast<PageWindow*>(g_object_get_data(G_OBJECT(webView), kWindowKey));
}

PageWindow::PageWindow(PageWindow* opener, const std::string& parametersJson) : opener_(opener) {
    WebKitUserContentManager* content = NewBridgeContentManager(this, parametersJson);
    webView_ = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", webkit_web_context_get_default(),
                     "user-content-manager", content, "settings", SharedSettings(),
                     "is-controlled-by-automation", AutomationEnabled() ? TRUE : FALSE, nullptr));
    g_object_unref(content);
    g_object_set_data(G_OBJECT(webView_), kWindowKey, this);
    KeepInsideArchive(webView_);

    toplevel_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_decorated(toplevel_, FALSE);
    gtk_window_set_default_size(toplevel_, kFirstWidth, kFirstHeight);
    gtk_container_add(GTK_CONTAINER(toplevel_), GTK_WIDGET(webView_));
    gtk_widget_show(GTK_WIDGET(webView_));

    g_signal_connect(toplevel_, "delete-event", G_CALLBACK(DeleteEventCb), this);
    g_signal_connect(toplevel_, "destroy", G_CALLBACK(DestroyCb), this);
    g_signal_connect(webView_, "close", G_CALLBACK(WebViewCloseCb), this);
    g_signal_connect(webView_, "context-menu", G_CALLBACK(ContextMenuCb), nullptr);
}

PageWindow::~PageWindow() {
    if (rootWindow == this) {
        rootWindow = nullptr;
    }
}

void PageWindow::SetScriptCallHandler(ScriptCallHandler handler, size_t maxArguments) {
    scriptCall_ = std::move(handler);
    maxArguments_ = maxArguments;
}

void PageWindow::OfferFile(const std::string& path) {
    if (!pageTakesFiles_) {
        offeredFiles_.push_back(path);
        return;
    }
    const std::string script =
        "window.__mendoraOpenFile && window.__mendoraOpenFile(" + ScriptStringLiteral(path) + ");";
    webkit_web_view_evaluate_javascript(webView_, script.c_str(), -1, nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
}

std::vector<std::string> PageWindow::TakeOfferedFiles() {
    pageTakesFiles_ = true;
    return std::exchange(offeredFiles_, {});
}

void PageWindow::Present() {
    gtk_window_deiconify(toplevel_);
    gtk_window_present(toplevel_);
}

void PageWindow::SetLoadDataHandler(LoadDataHandler handler) {
    loadData_ = std::move(handler);
}

void PageWindow::SetDestroyedHandler(DestroyedHandler handler) {
    destroyedHandler_ = std::move(handler);
}

bool PageWindow::Load(std::string_view address) {
    if (!IsArchiveAddress(address)) {
        return false;
    }
    std::string text(address);
    webkit_web_view_load_uri(webView_, text.c_str());
    return true;
}

void PageWindow::Show() {
    gtk_widget_show(GTK_WIDGET(toplevel_));
    gtk_window_deiconify(toplevel_);
    gtk_window_present(toplevel_);
}

void PageWindow::RequestClose() {
    BeginClose();
}

gboolean PageWindow::DeleteEventCb(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<PageWindow*>(self)->BeginClose();
    return TRUE;  // the window goes only after the page's closing handlers
}

void PageWindow::WebViewCloseCb(WebKitWebView*, gpointer self) {
    static_cast<PageWindow*>(self)->BeginClose();
}

void PageWindow::BeginClose() {
    if (closing_ || destroyed_) {
        return;
    }
    closing_ = true;
    // Children close first: their closing handlers may still call through this window.
    for (PageWindow* child : std::vector<PageWindow*>(children_)) {
        child->BeginClose();
    }
    closingTimeout_ = g_timeout_add_seconds(kClosingLimitSeconds, ClosingTimeoutCb, this);
    webkit_web_view_call_async_javascript_function(webView_, kRunClosingHandlers, -1, nullptr,
                                                   nullptr, nullptr, nullptr, ClosingHandlersDoneCb,
                                                   this);
}

void PageWindow::ClosingHandlersDoneCb(GObject* source, GAsyncResult* result, gpointer) {
    GError* error = nullptr;
    JSCValue* value =
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
    g_clear_object(&value);
    g_clear_error(&error);  // a page that fails or is gone closes all the same
    PageWindow* window = FromWebView(WEBKIT_WEB_VIEW(source));
    if (window) {
        window->FinishClose();
    }
}

gboolean PageWindow::ClosingTimeoutCb(gpointer self) {
    auto* window = static_cast<PageWindow*>(self);
    window->closingTimeout_ = 0;
    window->FinishClose();
    return G_SOURCE_REMOVE;
}

void PageWindow::FinishClose() {
    if (destroyed_) {
        return;
    }
    if (closingTimeout_) {
        g_source_remove(closingTimeout_);
        closingTimeout_ = 0;
    }
    gtk_widget_destroy(GTK_WIDGET(toplevel_));
}

void PageWindow::DestroyCb(GtkWidget*, gpointer self) {
    static_cast<PageWindow*>(self)->OnDestroy();
}

void PageWindow::OnDestroy() {
    destroyed_ = true;
    if (closingTimeout_) {
        g_source_remove(closingTimeout_);
        closingTimeout_ = 0;
    }
    // A child goes before its opener, so that nothing points at a window that is gone.
    for (PageWindow* child : std::vector<PageWindow*>(children_)) {
        gtk_widget_destroy(GTK_WIDGET(child->toplevel_));
    }
    // The view may outlive this object for a moment (a driver session holds it): nothing
    // that arrives for it from now on may reach this object.
    g_object_set_data(G_OBJECT(webView_), kWindowKey, nullptr);
    g_signal_handlers_disconnect_by_data(webView_, this);
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(webView_), this);
    if (opener_) {
        std::erase(opener_->children_, this);
        if (openerReply_) {
            openerReply_->ReturnJson(answerJson_.empty()
                                         ? std::string("{\"answered\":false}")
                                         : "{\"answered\":true,\"answer\":" + answerJson_ + "}");
        }
    }
    if (destroyedHandler_) {
        destroyedHandler_();
    }
    bool wasRoot = (rootWindow == this);
    delete this;
    if (wasRoot) {
        MainWindowGone();
    }
}

}  // namespace engine
