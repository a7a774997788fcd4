// AppInformation_test.cpp -- version texts for the pages and the single-instance answer
#include <gtest/gtest.h>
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
int SciterCallCInAnotherProcess() {
    const pid_t child = ::fork();
    if (child == 0) {
        Value result;
        const std::vector<Value> args{Text(u"call")};
        DispatchScriptCall("SciterCallC", args, &result);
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

}  // namespace
}  // namespace mendora::shell
