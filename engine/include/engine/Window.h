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
    // Resolves the page's Promise of one script call with `result`. Call it on the
    // user-interface thread, at once or at a later turn of the loop (PostToMainLoop carries it
    // back from a worker); only the first call counts. When the last copy goes unanswered,
    // the Promise rejects, so no page waits forever.
    using ScriptAnswer = std::function<void(const Value& result)>;

    // A script call `view.name(args...)` from a page loaded from the archive. Return true when
    // the call is handled: `answer` is then called once, now or later. Return false when it is
    // not handled (unknown name, wrong argument count): the Promise rejects.
    using ScriptCallHandler = std::function<bool(
        const std::string& name, const std::vector<Value>& args, const ScriptAnswer& answer)>;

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

    // `maxArguments` is the widest call the handler takes: a call with more arguments is
    // rejected before any of them is converted.
    virtual void SetScriptCallHandler(ScriptCallHandler handler, size_t maxArguments) = 0;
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

    // Hands the page a file the user opened with the program (a command-line argument, a
    // second start, a file dropped on the window): the page's `host.onOpenFile` handler gets
    // the path; files that arrive before the page has one wait for it.
    virtual void OfferFile(const std::string& path) = 0;

    // Raises the window above the others and gives it the focus.
    virtual void Present() = 0;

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
