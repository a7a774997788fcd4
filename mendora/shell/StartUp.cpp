// StartUp.cpp -- start-up and shutdown order of the program
#include "StartUp.h"

#include <cstdio>

#include "MainFrame.h"
#include "PageArchiveHolder.h"
#include "engine/App.h"

namespace mendora::shell {

int StartUp(const std::function<int()>& pump) {
    if (!engine::Init()) {
        std::fputs(
            "mendora: no display to show the window on (is DISPLAY or WAYLAND_DISPLAY set?)\n",
            stderr);
        return 0;
    }
    PageArchiveHolder::Instance().Open(engine::LinkedPageArchive());
    MainFrame* frame = MainFrame::Create();
    if (frame == nullptr) {
        std::fputs("mendora: the main window cannot be created\n", stderr);
        return 0;
    }
    // The frame may be gone once the loop runs: the page can close the window
    // at once (another instance runs), and the frame deletes itself with its view.
    frame->Window()->Load(kStartAddress);
    frame->Window()->Show();
    return pump();
}

}  // namespace mendora::shell
