// ShellFixture.h -- native methods run against a scratch home (test support)
//
// The private temporary folder (and with it the repair workspace) and the
// runtime folder of the instance lock are moved into a fresh scratch folder,
// and the current repairer slot starts and ends empty.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "CurrentRepairer.h"
#include "MethodTable.h"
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
    }
    void TearDown() override { CurrentRepairer().reset(); }

    // Calls a method through the dispatcher; the call must be handled.
    Value Call(std::string_view name, std::initializer_list<Value> args) {
        Value result = Value::MakeStringUtf8("<not set>");
        EXPECT_TRUE(DispatchScriptCall(name, std::vector<Value>(args), &result)) << name;
        return result;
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

    platform::testing::ScratchFolder scratch_;
    platform::testing::ScopedEnv tmpdir_{"TMPDIR", scratch_.Path()};
    platform::testing::ScopedEnv runtime_{"XDG_RUNTIME_DIR", scratch_ / "run"};
};

}  // namespace mendora::shell::testing
