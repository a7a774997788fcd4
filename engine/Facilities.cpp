// Facilities.cpp -- the table of host facilities and the window ones: geometry, close, windows
#include "Facilities.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "BenchStamp.h"
#include "DefaultProgram.h"
#include "FileDialog.h"
#include "Folders.h"
#include "PageWindow.h"
#include "ScriptReply.h"

namespace engine {

namespace {

using Reply = std::shared_ptr<ScriptReply>;

// Carries out what a page asks of its window and holds the table that links method names to
// functions. RunFacility finds the name in kFacilities and calls the function with the window, the
// message's params and the reply. The functions defined here answer before they return, except
// OpenWindow, which passes the reply on to PageWindow::OpenSecondary. Sizes and positions go back
// as JSON built by BoxJson.
std::string BoxJson(int x, int y, int width, int height) {
    return "{\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) +
           ",\"width\":" + std::to_string(width) + ",\"height\":" + std::to_string(height) + "}";
}

void WorkArea(PageWindow& window, JSCValue*, const Reply& reply) {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window.Toplevel()));
    GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window.Toplevel()));
    // A toplevel that is not realized has no GdkWindow yet, so the primary monitor stands in for
    // it.
    GdkMonitor* monitor = native ? gdk_display_get_monitor_at_window(display, native)
                                 : gdk_display_get_primary_monitor(display);
    // GDK may report no primary monitor; the first one is tried then, and with no monitor at all
    // the answer is a box of zeros.
    if (!monitor) {
        monitor = gdk_display_get_monitor(display, 0);
    }
    GdkRectangle area = {0, 0, 0, 0};
    if (monitor) {
        gdk_monitor_get_workarea(monitor, &area);
    }
    reply->ReturnJson(BoxJson(area.x, area.y, area.width, area.height));
}

// Reads position and size with the counterparts of the GTK calls in Move, so a box answered here
// can be sent back to restore the window.
void WindowBox(PageWindow& window, JSCValue*, const Reply& reply) {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    gtk_window_get_position(window.Toplevel(), &x, &y);
    gtk_window_get_size(window.Toplevel(), &width, &height);
    reply->ReturnJson(BoxJson(x, y, width, height));
}

void Move(PageWindow& window, JSCValue* params, const Reply& reply) {
    gtk_window_move(window.Toplevel(), IntField(params, "x"), IntField(params, "y"));
    int width = IntField(params, "width");
    int height = IntField(params, "height");
    // GTK accepts only positive sizes. Unless both are positive the window is just moved: width
    // 800 with height 0 leaves the size as it was.
    if (width > 0 && height > 0) {
        gtk_window_resize(window.Toplevel(), width, height);
    }
    reply->ReturnUndefined();
}

void SetMinimumSize(PageWindow& window, JSCValue* params, const Reply& reply) {
    GdkGeometry hints = {};
    hints.min_width = IntField(params, "width");
    hints.min_height = IntField(params, "height");
    // The flag tells GTK to read only the two minimum fields; the others stay zero and have no
    // effect.
    gtk_window_set_geometry_hints(window.Toplevel(), nullptr, &hints, GDK_HINT_MIN_SIZE);
    reply->ReturnUndefined();
}

void SetTitle(PageWindow& window, JSCValue* params, const Reply& reply) {
    gtk_window_set_title(window.Toplevel(), StringField(params, "title").c_str());
    reply->ReturnUndefined();
}

void BeginMoveDrag(PageWindow& window, JSCValue* params, const Reply& reply) {
    // The 1 is the primary mouse button, which the window manager takes as held during the drag; x
    // and y are expected in root window coordinates.
    gtk_window_begin_move_drag(window.Toplevel(), 1, IntField(params, "x"), IntField(params, "y"),
                               gtk_get_current_event_time());
    reply->ReturnUndefined();
}

void Minimize(PageWindow& window, JSCValue*, const Reply& reply) {
    gtk_window_iconify(window.Toplevel());
    reply->ReturnUndefined();
}

void Close(PageWindow& window, JSCValue* params, const Reply& reply) {
    // "answered" tells a close with an answer, even a null one, from a close without any; in the
    // second case SetAnswer is not called.
    if (BoolField(params, "answered")) {
        window.SetAnswer(JsonField(params, "answer"));
    }
    reply->ReturnUndefined();
    // Comes last, so the answer is stored and the page's call is settled before closing begins.
    window.RequestClose();
}

void OpenWindow(PageWindow& window, JSCValue* params, const Reply& reply) {
    PageWindow::SecondaryOptions options;
    options.address = StringField(params, "url");
    // The fallback is the JSON text null, not an empty string, because JSON.parse throws on empty
    // text.
    options.parametersJson = StringField(params, "parameters", "null");
    // A window is modal unless the page says otherwise.
    options.modal = BoolField(params, "modal", true);
    options.width = IntField(params, "width");
    options.height = IntField(params, "height");
    PageWindow::OpenSecondary(&window, options, reply);
}

void Ready(PageWindow&, JSCValue*, const Reply& reply) {
    WriteBenchStamp();
    reply->ReturnUndefined();
}

void TakeOpenedFiles(PageWindow& window, JSCValue*, const Reply& reply) {
    // The files are taken from the main window whichever window asks. `files` must live until the
    // array is built, as `list` only points into its strings.
    const std::vector<std::string> files = window.Root()->TakeOfferedFiles();
    std::vector<const char*> list;
    for (const std::string& file : files) {
        list.push_back(file.c_str());
    }
    // jsc_value_new_array_from_strv finds the end of the list by this null pointer; with no files
    // it gives an empty array.
    list.push_back(nullptr);
    reply->Return(jsc_value_new_array_from_strv(reply->Context(), const_cast<char**>(list.data())));
}

using Facility = void (*)(PageWindow&, JSCValue*, const Reply&);

// The size must equal the number of entries. Too small does not compile; too large leaves an entry
// with an empty name and a null function, which a message with an empty method would match and
// call.
constexpr std::array<std::pair<std::string_view, Facility>, 18> kFacilities = {{
    {"selectFile", SelectFile},
    {"documentsFolder", DocumentsFolder},
    {"outputFolder", OutputFolder},
    {"programDataFolder", ProgramDataFolder},
    {"fileExists", FileExists},
    {"folderExists", FolderExists},
    {"workArea", WorkArea},
    {"windowBox", WindowBox},
    {"move", Move},
    {"setMinimumSize", SetMinimumSize},
    {"setTitle", SetTitle},
    {"beginMoveDrag", BeginMoveDrag},
    {"minimize", Minimize},
    {"close", Close},
    {"openExternal", OpenExternal},
    {"openWindow", OpenWindow},
    {"ready", Ready},
    {"takeOpenedFiles", TakeOpenedFiles},
}};

}  // namespace

// Names must match exactly, case included. `params` may be the undefined value when the message
// carried none, so facilities cannot count on an object.
bool RunFacility(PageWindow& window, std::string_view method, JSCValue* params,
                 const std::shared_ptr<ScriptReply>& reply) {
    for (const auto& [name, facility] : kFacilities) {
        if (name == method) {
            facility(window, params, reply);
            return true;
        }
    }
    return false;
}

}  // namespace engine
