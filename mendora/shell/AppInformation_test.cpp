// AppInformation_test.cpp -- version texts for the pages and the single-instance answer
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "NativeMethods.h"
#include "testing/ShellFixture.h"

namespace mendora::shell {
namespace {

using AppInformation = testing::ShellFixture;
using testing::Text;

TEST_F(AppInformation, VersionTextsComeFromTheTable) {
    EXPECT_EQ(Call("GetAppVersion", {}), Text(u"3.0.2.2"));
    const struct {
        std::u16string queryTemplate;
        std::u16string text;
    } cases[] = {
        {u"\\StringFileInfo\\%04x%04x\\FileDescription", u"Corvalen Powerpoint Repair Refixa"},
        {u"\\StringFileInfo\\%04x%04x\\NoSuchKey", u""},
        {u"\\StringFileInfo\\080404b0\\FileVersion", u"3.0.2.2"},
        {u"\\StringFileInfo\\%04x%04x\\%s%n%p", u""},
        {u"\\StringFileInfo\\%04x%04x\\FileVersion" + std::u16string(300, u'x'), u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::Utf16ToUtf8(c.queryTemplate));
        EXPECT_EQ(Call("GetAppIofo", {Text(c.queryTemplate)}), Text(c.text));
    }
}

// What a second program started now would answer, from a process of its own.
// With `runtime`, that program runs in another session: its own XDG_RUNTIME_DIR.
int SciterCallCInAnotherProcess(const std::string& runtime = "") {
    const pid_t child = ::fork();
    if (child == 0) {
        if (!runtime.empty()) {
            ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        }
        Value result;
        const std::vector<Value> args{Text(u"call")};
        DispatchScriptCall("SciterCallC", args, [&result](const Value& v) { result = v; });
        ::_exit(result.IsInteger() ? result.integer() : 99);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(AppInformation, FirstInstanceGetsZeroEveryLaterCallOne) {
    EXPECT_EQ(SciterCallCInAnotherProcess(), 0) << "nobody runs yet; that process has ended";
    EXPECT_EQ(CallInt("SciterCallC", {Text(u"call")}), 0);
    EXPECT_TRUE(platform::IsRegularFile(scratch_ / "run/" + kInstanceMutexName + ".lock"));
    EXPECT_EQ(SciterCallCInAnotherProcess(), 1);
    EXPECT_EQ(CallInt("SciterCallC", {Value::MakeInteger(7)}), 1) << "this process asked before";
}

// Two sessions of one user with other runtime folders are still one user's instances.
TEST_F(AppInformation, AnotherSessionOfTheUserSeesTheRunningInstance) {
    ASSERT_TRUE(platform::MakeFolder(scratch_ / "other-run"));
    ASSERT_EQ(::chmod((scratch_ / "other-run").c_str(), 0700), 0);
    EXPECT_EQ(CallInt("SciterCallC", {Text(u"call")}), 0);
    EXPECT_EQ(SciterCallCInAnotherProcess(scratch_ / "other-run"), 1);
}

}  // namespace
}  // namespace mendora::shell
