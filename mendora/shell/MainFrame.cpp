// MainFrame.cpp -- the main window's handlers and its reference count
#include "MainFrame.h"

#include "MethodTable.h"
#include "PageArchiveHolder.h"

namespace mendora::shell {

MainFrame* MainFrame::Create() {
    engine::Window* window = engine::Window::CreateMain();
    return window != nullptr ? Attach(window) : nullptr;
}

MainFrame* MainFrame::Attach(engine::Window* window) {
    auto* frame = new MainFrame(window);
    frame->AddRef();  // the window's reference, dropped when its view goes
    window->SetScriptCallHandler(
        [frame](const std::string& name, const std::vector<Value>& args, const Answer& answer) {
            return frame->OnScriptCall(name, args, answer);
        },
        WidestCall());
    window->SetLoadDataHandler([](std::string_view address, engine::ArchiveBytes* item) {
        return engine::LoadFromArchive(PageArchiveHolder::Instance().Handle(), address, item);
    });
    window->SetDestroyedHandler([frame] { frame->OnViewDestroyed(); });
    return frame;
}

MainFrame::MainFrame(engine::Window* window) : window_(window) {}

void MainFrame::Release() {
    if (--refCount_ == 0) {
        delete this;
    }
}

bool MainFrame::OnScriptCall(const std::string& name, const std::vector<Value>& args,
                             const Answer& answer) {
    try {
        return DispatchScriptCall(name, args, answer);
    } catch (...) {
        return false;  // nothing crosses the bridge but a value or a rejection
    }
}

void MainFrame::OnViewDestroyed() {
    window_ = nullptr;
    Release();
}

}  // namespace mendora::shell
