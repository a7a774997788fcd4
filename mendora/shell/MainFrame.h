// MainFrame.h -- the main window: its pages from the archive, its native methods, its lifetime
//
// A MainFrame lives on the heap and counts its references. Creating it takes
// one reference, which its window keeps; when the engine reports that the
// window's view is destroyed, the frame forgets the window and drops that
// reference, which deletes it unless someone else holds one. Nothing else
// holds one in the program.
#pragma once

#include <string>
#include <vector>

#include "ScriptArguments.h"
#include "engine/Window.h"

namespace mendora::shell {

class MainFrame {
public:
    // Creates the main window with its handlers registered. Returns nullptr,
    // creating no frame, when the window cannot be created.
    static MainFrame* Create();

    // The same for a window that already exists (tests use a window of their
    // own); `window` must not be null.
    static MainFrame* Attach(engine::Window* window);

    void AddRef() { ++refCount_; }
    void Release();
    int RefCount() const { return refCount_; }

    // The window while it exists; nullptr once its view is destroyed.
    engine::Window* Window() const { return window_; }

    // A script call from a page: dispatched through the method table. Never
    // throws: a method that does (it would be out of memory) counts as a call
    // that was not handled, so the page's call rejects.
    bool OnScriptCall(const std::string& name, const std::vector<Value>& args,
                      const Answer& answer);

    MainFrame(const MainFrame&) = delete;
    MainFrame& operator=(const MainFrame&) = delete;

private:
    explicit MainFrame(engine::Window* window);
    ~MainFrame() = default;

    void OnViewDestroyed();

    engine::Window* window_;
    int refCount_ = 0;
};

}  // namespace mendora::shell
