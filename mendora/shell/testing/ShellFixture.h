// ShellFixture.h -- native methods run against a scratch home (test support)
//
// The private temporary folder (and with it the repair workspace), the runtime
// folder of the instance lock and the data folder (and with it the output
// folder) are moved into a fresh scratch folder, the current repairer slot
// starts and ends empty, and the worker is a fresh one whose answers wait in a
// list until the test runs them, as the user-interface loop would.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "CurrentRepairer.h"
#include "MethodTable.h"
#include "OutputFolder.h"
#include "RepairJobs.h"
#include "platform/Files.h"
#include "platform/Utf16.h"
#include "platform/testing/ScopedEnv.h"
#include "platform/testing/ScratchFolder.h"
#include "plexarc/testing/ZipBytes.h"

namespace mendora::shell::testing {

inline Value Text(std::u16string_view text) {
    return Value::MakeString(std::u16string(text));
}
inline Value Utf8(const std::string& text) {
    return Value::MakeStringUtf8(text);
}

class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform::MakeFolder(scratch_ / "run"));
        ASSERT_EQ(::chmod((scratch_ / "run").c_str(), 0700), 0);
        CurrentRepairer().reset();
        LastRepair() = {};
        RepairJobs::Install(&jobs_);
    }
    void TearDown() override {
        jobs_.Finish(nullptr);
        RunPosted();
        RepairJobs::Install(nullptr);
        CurrentRepairer().reset();
        LastRepair() = {};
    }

    // Runs the answers the worker posted so far, in order, as the loop would.
    void RunPosted() {
        std::vector<std::function<void()>> tasks;
        {
            std::lock_guard lock(postedMutex_);
            tasks.swap(posted_);
        }
        for (auto& task : tasks) {
            task();
        }
    }

    // Calls a method through the dispatcher and waits for its answer (the
    // worker's, for a repair or pack); the call must be handled.
    Value Call(std::string_view name, std::initializer_list<Value> args) {
        std::optional<Value> result;
        EXPECT_TRUE(DispatchScriptCall(name, std::vector<Value>(args), [&result](const Value& v) {
            result = v;
        })) << name;
        if (!result) {
            jobs_.WaitIdle();
            RunPosted();
        }
        return result.value_or(Value::MakeStringUtf8("<not answered>"));
    }
    int CallInt(std::string_view name, std::initializer_list<Value> args) {
        const Value result = Call(name, args);
        EXPECT_TRUE(result.IsInteger()) << name;
        return result.integer();
    }

    // The repair workspace the program uses under this scratch home.
    std::string Workspace() const {
        return scratch_ / ("mendora-" + std::to_string(::geteuid()) + "/CORVALEN/");
    }

    // A small presentation whose content-type list is cut off, on disk.
    std::string WritePresentation(const std::string& name) {
        plexarc::testing::ZipBytes zip;
        zip.File("[Content_Types].xml", "<?xml version=\"1.0\"?><Types><Default Ext");
        zip.File("_rels/.rels",
                 "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/"
                 "package/2006/relationships\"/>");
        zip.File("ppt/presentation.xml", "<p:presentation/>");
        zip.File("ppt/slides/slide1.xml", "<p:sld/>");
        const std::string path = scratch_ / name;
        EXPECT_TRUE(platform::WriteWholeFile(path, zip.Bytes()));
        return path;
    }

    // The output folder the program works out under this scratch home.
    std::string Output() const { return OutputFolder(); }

    platform::testing::ScratchFolder scratch_;
    platform::testing::ScopedEnv tmpdir_{"TMPDIR", scratch_.Path()};
    platform::testing::ScopedEnv runtime_{"XDG_RUNTIME_DIR", scratch_ / "run"};
    platform::testing::ScopedEnv data_{"XDG_DATA_HOME", scratch_ / "data"};
    std::mutex postedMutex_;
    std::vector<std::function<void()>> posted_;
    RepairJobs jobs_{[this](std::function<void()> task) {
        std::lock_guard lock(postedMutex_);
        posted_.push_back(std::move(task));
    }};
};

}  // namespace mendora::shell::testing
