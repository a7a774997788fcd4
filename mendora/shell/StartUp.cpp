// StartUp.cpp -- start-up and shutdown order of the program
#include "StartUp.h"

#include <unistd.h>

#include <cstdio>
#include <functional>

#include "MainFrame.h"
#include "NativeMethods.h"
#include "OutputFolder.h"
#include "PageArchiveHolder.h"
#include "RepairJobs.h"
#include "engine/App.h"
#include "engine/OpenedFiles.h"

namespace mendora::shell {

std::string InstanceSocketName() {
    // One per output folder, so that programs with other data folders (tests side by side)
    // are other instances, as their locks are.
    const size_t folder = std::hash<std::string>{}(OutputFolder());
    return "mendora-" + std::to_string(::geteuid()) + "-" + std::to_string(folder);
}

int StartUp(const std::string& file, const std::function<int()>& pump) {
    if (!engine::Init()) {
        std::fputs(
            "mendora: no display to show the window on (is DISPLAY or WAYLAND_DISPLAY set?)\n",
            stderr);
        return 0;
    }
    const std::string socketName = InstanceSocketName();
    if (!file.empty() && engine::HandOverOpenedFile(socketName, file)) {
        return 0;  // the running window shows the file
    }
    PageArchiveHolder::Instance().Open(engine::LinkedPageArchive());
    MainFrame* frame = MainFrame::Create();
    if (frame == nullptr) {
        std::fputs("mendora: the main window cannot be created\n", stderr);
        return 0;
    }
    if (!file.empty()) {
        frame->Window()->OfferFile(file);
    }
    // Held for the life of the process: the listener may hear a file after the window went.
    frame->AddRef();
    engine::ListenForOpenedFiles(socketName, [frame](const std::string& path) {
        if (engine::Window* window = frame->Window()) {
            window->OfferFile(path);
            window->Present();
        }
    });
    // The frame may be gone once the loop runs: the page can close the window
    // at once (another instance runs), and the frame deletes itself with its view.
    frame->Window()->Load(kStartAddress);
    frame->Window()->Show();
    const int code = pump();
    RepairJobs::Instance().Finish(EmptyWorkspace);
    return code;
}

}  // namespace mendora::shell
