// Window.h -- the program's main window: a frameless page view with its host callbacks
//
// Lifetime: the engine owns every Window. A Window lives until its native window is
// destroyed; just before that the destroyed handler runs (the last call the window makes),
// and afterwards the pointer must not be used. Destroying the main window ends App::Run.
//
// Closing: whatever asks the window to close (the page's `host.close()`, the window manager,
// a WebDriver "close window", RequestClose below) first runs the page's closing handler
// (`host.onClosing(fn)` in the page) and waits until it has finished, native calls included;
// only then is the window destroyed. A handler that never finishes is given up after 30 s.
//
// Secondary windows (message boxes, popups) are opened by the pages themselves through the
// host facilities (engine/js/host.js); they are not Window objects. Their native calls and
// their item requests go to the handlers of the main window that opened them.
//
// Everything here runs on the one user-interface thread, the one that called App::Init.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Archive.h"
#include "engine/Value.h"

namespace engine {

class Window {
public:
    // A script call `view.name(args...)` from a page loaded from the archive. Return true when
    // the call was handled, after setting *result (which starts undefined); the page's Promise
    // then resolves with *result. Return false when it was not handled (unknown name, wrong
    // argument count): the Promise rejects and *result is ignored.
    using ScriptCallHandler =
        std::function<bool(const std::string& name, const std::vector<Value>& args, Value* result)>;

    // Asked for every "this://" request of the window and its secondary windows (the page, its
    // styles, scripts, images, dialog pages). Point *item at the bytes and return true to
    // serve them (they must stay valid until the archive is closed), or return false to fail
    // the request. Without a handler every request fails. LoadFromArchive is the usual body.
    using LoadDataHandler = std::function<bool(std::string_view address, ArchiveBytes* item)>;

    // Runs once, when the native window is being destroyed, after the closing handler.
    using DestroyedHandler = std::function<void()>;

    // Creates the main window: no title bar or frame, not shown yet, a first size chosen by the
    // engine (the start page sizes and centres it). Returns nullptr when the window cannot be
    // created. Needs App::Init to have succeeded. Only one main window exists per process.
    static Window* CreateMain();

    virtual void SetScriptCallHandler(ScriptCallHandler handler) = 0;
    virtual void SetLoadDataHandler(LoadDataHandler handler) = 0;
    virtual void SetDestroyedHandler(DestroyedHandler handler) = 0;

    // Starts loading `address`, which must start with "this://app/"; returns false (and loads
    // nothing) for any other address. Loading goes on in the loop; the page's own ready handler
    // runs when it is done.
    virtual bool Load(std::string_view address) = 0;

    // Shows the window normally (not minimised, not hidden) and gives it the focus.
    virtual void Show() = 0;

    // Asks the window to close, as its close button would: closing handler first, then destroy.
    virtual void RequestClose() = 0;

protected:
    Window() = default;
    virtual ~Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
};

// The load rule: an address starting with "this://app/" loses that prefix and then one
// leading "//"; the rest is looked up in `archive` (letter case ignored). Returns true and
// sets *item for an item of non-zero length; false for a missing or empty item, a null
// archive, or any other address.
bool LoadFromArchive(ArchiveHandle archive, std::string_view address, ArchiveBytes* item);

}  // namespace engine
