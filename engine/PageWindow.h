// PageWindow.h -- a frameless toplevel holding one web view: the main window and its dialogs
//
// Internal to the engine. The main window is a PageWindow without an opener; message boxes
// and popups are PageWindows with one. Script calls and item requests of every window go to
// the handlers of its root (the main window).
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Window.h"

namespace engine {

class PageWindow final : public Window {
public:
    struct SecondaryOptions {
        std::string address;
        std::string parametersJson;  // handed to the page as host.parameters
        bool modal = true;
        int width = 0;
        int height = 0;
    };

    static PageWindow* CreateRoot();
    // Opens a window over `opener`, centred on it. `reply` (referenced here) is answered when
    // the new window goes, with {answered, answer}.
    static PageWindow* OpenSecondary(PageWindow* opener, const SecondaryOptions& options,
                                     std::shared_ptr<class ScriptReply> reply);
    // The PageWindow that owns `webView`, or nullptr.
    static PageWindow* FromWebView(WebKitWebView* webView);
    // The main window's view, for a WebDriver session; nullptr before it exists.
    static WebKitWebView* RootWebView();

    void SetScriptCallHandler(ScriptCallHandler handler, size_t maxArguments) override;
    void SetLoadDataHandler(LoadDataHandler handler) override;
    void SetDestroyedHandler(DestroyedHandler handler) override;
    bool Load(std::string_view address) override;
    void Show() override;
    void RequestClose() override;
    void OfferFile(const std::string& path) override;
    void Present() override;

    // The files offered so far that the page has not taken; the page now takes later ones as
    // they come (host.onOpenFile).
    std::vector<std::string> TakeOfferedFiles();

    PageWindow* Root() { return opener_ ? opener_->Root() : this; }
    GtkWindow* Toplevel() const { return toplevel_; }
    WebKitWebView* WebView() const { return webView_; }
    const ScriptCallHandler& ScriptCall() const { return scriptCall_; }
    size_t MaxArguments() const { return maxArguments_; }
    const LoadDataHandler& LoadData() const { return loadData_; }

    // The answer a secondary window gives its opener when it goes (host.close(answer)).
    void SetAnswer(const std::string& answerJson) { answerJson_ = answerJson; }

private:
    PageWindow(PageWindow* opener, const std::string& parametersJson);
    ~PageWindow() override;

    void BeginClose();
    void FinishClose();
    void OnDestroy();

    static gboolean DeleteEventCb(GtkWidget*, GdkEvent*, gpointer self);
    static void WebViewCloseCb(WebKitWebView*, gpointer self);
    static void DestroyCb(GtkWidget*, gpointer self);
    static void ClosingHandlersDoneCb(GObject* source, GAsyncResult* result, gpointer self);
    static gboolean ClosingTimeoutCb(gpointer self);

    PageWindow* opener_;
    std::vector<PageWindow*> children_;
    GtkWindow* toplevel_ = nullptr;
    WebKitWebView* webView_ = nullptr;
    std::shared_ptr<ScriptReply> openerReply_;
    std::string answerJson_;
    bool closing_ = false;
    bool destroyed_ = false;
    guint closingTimeout_ = 0;
    ScriptCallHandler scriptCall_;
    size_t maxArguments_ = 0;
    std::vector<std::string> offeredFiles_;
    bool pageTakesFiles_ = false;
    LoadDataHandler loadData_;
    DestroyedHandler destroyedHandler_;
};

}  // namespace engine
