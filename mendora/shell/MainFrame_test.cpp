// MainFrame_test.cpp -- the frame answers its window's calls and goes with its view
#include "MainFrame.h"

#include <gtest/gtest.h>

#include "testing/ShellFixture.h"

namespace mendora::shell {
namespace {

// A window that only keeps the handlers it is given, so a test can play the engine.
class FakeWindow final : public engine::Window {
public:
    void SetScriptCallHandler(ScriptCallHandler handler, size_t maxArguments) override {
        scriptCall = handler;
        widest = maxArguments;
    }
    void SetLoadDataHandler(LoadDataHandler handler) override { loadData = handler; }
    void SetDestroyedHandler(DestroyedHandler handler) override { destroyed = handler; }
    bool Load(std::string_view) override { return true; }
    void Show() override {}
    void RequestClose() override {}
    void OfferFile(const std::string&) override {}
    void Present() override {}

    ScriptCallHandler scriptCall;
    LoadDataHandler loadData;
    DestroyedHandler destroyed;
    size_t widest = 0;
};

using MainFrameTest = testing::ShellFixture;

TEST_F(MainFrameTest, ScriptCallsGoThroughTheMethodTable) {
    FakeWindow window;
    MainFrame* frame = MainFrame::Attach(&window);
    ASSERT_TRUE(window.scriptCall);
    Value result;
    const auto keep = [&result](const Value& v) { result = v; };
    EXPECT_TRUE(window.scriptCall("GetAppVersion", {}, keep));
    EXPECT_EQ(result, Value::MakeStringUtf8("3.0.2.2"));
    EXPECT_FALSE(window.scriptCall("getappversion", {}, keep));
    EXPECT_FALSE(window.scriptCall("GetAppVersion", {Value()}, keep));
    EXPECT_EQ(window.widest, 2u) << "CopyRepairFile's two arguments are the most a call takes";
    window.destroyed();
    (void)frame;
}

TEST_F(MainFrameTest, ViewDestroyedDropsTheWindowsReference) {
    FakeWindow window;
    MainFrame* frame = MainFrame::Attach(&window);
    EXPECT_EQ(frame->RefCount(), 1) << "one reference, the window's";
    EXPECT_EQ(frame->Window(), &window);
    frame->AddRef();  // held here so the frame can be looked at after its view goes
    window.destroyed();
    EXPECT_EQ(frame->Window(), nullptr);
    EXPECT_EQ(frame->RefCount(), 1);
    frame->Release();  // the last reference: deletes it (AddressSanitizer checks the rest)
}

TEST_F(MainFrameTest, PagesAreServedOnlyFromTheArchive) {
    FakeWindow window;
    MainFrame::Attach(&window);
    ASSERT_TRUE(window.loadData);
    engine::ArchiveBytes item;
    // No archive has been opened in this process: every request fails.
    EXPECT_FALSE(window.loadData("this://app/corvalen/res_pptx/index.html", &item));
    EXPECT_FALSE(window.loadData("https://example.com/", &item));
    window.destroyed();
}

}  // namespace
}  // namespace mendora::shell
