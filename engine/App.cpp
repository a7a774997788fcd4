// App.cpp -- toolkit start-up, the "this" scheme, automation for test drivers, the loop
#include "engine/App.h"

#include <errno.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <utility>

#include "App_internal.h"
#include "PageScheme.h"
#include "PageWindow.h"
#include "TestHooks.h"

namespace engine {

namespace {

bool started = false;
bool automation = false;
bool running = false;
bool quitEarly = false;
int exitCode = 0;
WebKitSettings* settings = nullptr;

// A WebDriver session asks for a browsing context: it gets the main window's view, created
// with is-controlled-by-automation set.
WebKitWebView* CreateWebViewCb(WebKitAutomationSession*, gpointer) {
    return PageWindow::RootWebView();
}

void AutomationStartedCb(WebKitWebContext*, WebKitAutomationSession* session, gpointer) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, "mendora");
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(CreateWebViewCb), nullptr);
}

}  // namespace

bool Init() {
    if (started) {
        return true;
    }
    if (!gtk_init_check(nullptr, nullptr)) {
        return false;
    }
    // Every window shows the icon installed under the program's name (mendora.svg in the
    // hicolor theme); the desktop entry matches the windows by the same name.
    if (!g_get_prgname()) {
        g_set_prgname(program_invocation_short_name);  // GTK was given no argv to take it from
    }
    gtk_window_set_default_icon_name(g_get_prgname());
    automation = AutomationRequested();
    WebKitWebContext* context = webkit_web_context_get_default();
    RegisterPageScheme(context);
    if (automation) {
        webkit_web_context_set_automation_allowed(context, TRUE);
        g_signal_connect(context, "automation-started", G_CALLBACK(AutomationStartedCb), nullptr);
    }
    settings = webkit_settings_new_with_settings(
        "enable-javascript", TRUE, "javascript-can-open-windows-automatically", FALSE,
        "allow-file-access-from-file-urls", FALSE, "allow-universal-access-from-file-urls", FALSE,
        "enable-developer-extras", FALSE,
        // The pages are small and static: drawing them without the GPU works on every
        // display (Xvfb and remote X have no usable GL) and keeps the GPU process away.
        "hardware-acceleration-policy", WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER,
        "enable-back-forward-navigation-gestures", FALSE, "enable-write-console-messages-to-stdout",
        g_strcmp0(g_getenv("MENDORA_CONSOLE"), "1") == 0, nullptr);
    started = true;
    return true;
}

bool Started() {
    return started;
}

bool AutomationEnabled() {
    return automation;
}

WebKitSettings* SharedSettings() {
    return settings;
}

int Run() {
    if (quitEarly) {
        return exitCode;
    }
    running = true;
    gtk_main();
    running = false;
    return exitCode;
}

void Quit(int code) {
    exitCode = code;
    if (running) {
        gtk_main_quit();
    } else {
        quitEarly = true;
    }
}

namespace {

gboolean RunPostedTaskCb(gpointer data) {
    (*static_cast<std::function<void()>*>(data))();
    return G_SOURCE_REMOVE;
}

void DeletePostedTask(gpointer data) {
    delete static_cast<std::function<void()>*>(data);
}

}  // namespace

void PostToMainLoop(std::function<void()> task) {
    g_idle_add_full(G_PRIORITY_DEFAULT, RunPostedTaskCb, new std::function<void()>(std::move(task)),
                    DeletePostedTask);
}

void MainWindowGone() {
    Quit(exitCode);
}

}  // namespace engine
