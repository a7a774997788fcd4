// SecondaryWindow.cpp -- message boxes and popups: archive pages over the window that opens them
#include "NavigationPolicy.h"
#include "PageWindow.h"
#include "ScriptReply.h"

namespace engine {

namespace {

constexpr int kDefaultWidth = 400;
constexpr int kDefaultHeight = 300;

// Centres `window` (of the given size) on `opener`. Done here rather than left to the window
// manager, so that it holds without one (as under Xvfb) and before the window is mapped.
void CentreOn(GtkWindow* window, GtkWindow* opener, int width, int height) {
    int openerX = 0;
    int openerY = 0;
    int openerWidth = 0;
    int openerHeight = 0;
    gtk_window_get_position(opener, &openerX, &openerY);
    gtk_window_get_size(opener, &openerWidth, &openerHeight);
    gtk_window_move(window, openerX + (openerWidth - width) / 2,
                    openerY + (openerHeight - height) / 2);
}

}  // namespace

PageWindow* PageWindow::OpenSecondary(PageWindow* opener, const SecondaryOptions& options,
                                      std::shared_ptr<ScriptReply> reply) {
    if (!IsArchiveAddress(options.address)) {
        reply->Reject("a window opens only pages of the archive");
        return nullptr;
    }
    auto* window = new PageWindow(opener, options.parametersJson);
    window->openerReply_ = std::move(reply);
    opener->children_.push_back(window);

    int width = options.width > 0 ? options.width : kDefaultWidth;
    int height = options.height > 0 ? options.height : kDefaultHeight;
    GtkWindow* toplevel = window->toplevel_;
    gtk_window_set_transient_for(toplevel, opener->toplevel_);
    gtk_window_set_modal(toplevel, options.modal ? TRUE : FALSE);
    gtk_window_set_type_hint(
        toplevel, options.modal ? GDK_WINDOW_TYPE_HINT_DIALOG : GDK_WINDOW_TYPE_HINT_NORMAL);
    gtk_window_set_skip_taskbar_hint(toplevel, TRUE);
    gtk_window_set_default_size(toplevel, width, height);
    gtk_window_resize(toplevel, width, height);
    CentreOn(toplevel, opener->toplevel_, width, height);
    window->Load(options.address);
    window->Show();
    return window;
}

}  // namespace engine
