// MethodTable_test.cpp -- which calls are handled, and how arguments become text
#include "MethodTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "ScriptArguments.h"
#include "testing/ShellFixture.h"

namespace mendora::shell {
namespace {

using testing::ShellFixture;
using testing::Text;

// Every method answers a call with exactly its own count of arguments and no
// other count, and the bridge's limit lets the widest of them through.
TEST_F(ShellFixture, EachMethodTakesExactlyItsArgumentCount) {
    size_t widest = 0;
    std::set<std::string_view> names;
    for (const MethodRow& row : MethodTable()) {
        SCOPED_TRACE(std::string(row.name));
        EXPECT_TRUE(names.insert(row.name).second) << "two rows answer one name";
        EXPECT_NE(row.method == nullptr, row.later == nullptr) << "exactly one way to answer";
        for (size_t count : {row.argumentCount + 1, row.argumentCount - 1}) {
            if (count > WidestCall()) {
                continue;  // also covers 0 - 1
            }
            const std::vector<Value> args(count, Text(u"chart"));
            EXPECT_FALSE(DispatchScriptCall(row.name, args, [](const Value&) {})) << count;
        }
        // A keyword or 0 everywhere: no call below touches a file of the user's.
        const std::vector<Value> args(row.argumentCount, Text(u"chart"));
        bool answered = false;
        EXPECT_TRUE(
            DispatchScriptCall(row.name, args, [&answered](const Value&) { answered = true; }));
        jobs_.WaitIdle();
        RunPosted();
        EXPECT_TRUE(answered);
        widest = std::max(widest, row.argumentCount);
    }
    EXPECT_EQ(WidestCall(), widest);
}

struct CallCase {
    const char* name;
    size_t argumentCount;
};
std::ostream& operator<<(std::ostream& os, const CallCase& c) {
    return os << '"' << c.name << "\" with " << c.argumentCount;
}

class UnhandledCall : public ShellFixture, public ::testing::WithParamInterface<CallCase> {};

// A call the table does not answer leaves the result alone and runs nothing:
// not even a draw from the random sequence that the keyword branches use.
TEST_P(UnhandledCall, LeavesResultAndSequenceAlone) {
    const std::vector<Value> args(GetParam().argumentCount, Text(u"chart"));
    bool answered = false;
    std::srand(41);
    EXPECT_FALSE(
        DispatchScriptCall(GetParam().name, args, [&answered](const Value&) { answered = true; }));
    EXPECT_FALSE(answered);
    const int next = CallInt("WordRecovery", {Text(u"chart")});
    std::srand(41);
    EXPECT_EQ(next, std::rand() % 20) << "the unhandled call drew from the sequence";
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnhandledCall,
    ::testing::Values(CallCase{"WordRecovery", 0}, CallCase{"WordRecovery", 2},
                      CallCase{"wordrecovery", 1}, CallCase{"WORDRECOVERY", 1},
                      CallCase{"CopyRepairFile", 1}, CallCase{"CopyRepairFile", 3},
                      CallCase{"GetAppVersion", 1}, CallCase{"SaveFilePath", 0},
                      CallCase{"SciterCallC", 0}, CallCase{"Close", 0}, CallCase{"GetAppInfo", 1},
                      CallCase{"WordRecovery ", 1}, CallCase{"", 0}, CallCase{"", 1}));

TEST_F(ShellFixture, HandledCallsGiveTheirKindOfValue) {
    EXPECT_TRUE(Call("SciterCallC", {Text(u"call")}).IsInteger());
    EXPECT_EQ(Call("GetAppVersion", {}), Text(u"3.0.2.2"));
    EXPECT_TRUE(Call("SaveFilePath", {Text(u"chart")}).IsInteger());
    EXPECT_TRUE(Call("WordRecovery", {Text(u"chart")}).IsInteger());
    EXPECT_TRUE(Call("Close", {Value::MakeInteger(0)}).IsUndefined());
    EXPECT_EQ(Call("CreateFolderDir", {Value::MakeStringUtf8(scratch_ / "made")}),
              Value::MakeInteger(0));
    EXPECT_EQ(Call("CopyRepairFile", {Text(u""), Text(u"")}), Value::MakeInteger(0));
    EXPECT_EQ(Call("GetAppIofo", {Text(u"\\StringFileInfo\\%04x%04x\\FileDescription")}),
              Text(u"Corvalen Powerpoint Repair Refixa"));
}

struct TextCase {
    Value argument;
    std::u16string text;
};

TEST(ScriptArguments, EveryValueHasItsText) {
    const TextCase cases[] = {
        {Text(u"C:/x.pptx"), u"C:/x.pptx"},
        {Value::MakeInteger(5), u"5"},
        {Value::MakeInteger(-2147483647 - 1), u"-2147483648"},
        {Value(), u""},
        {Value::MakeString(std::u16string(u"chart\0/etc/passwd", 17)), u"chart"},
        {Value::MakeString(std::u16string(u"\0chart", 6)), u""},
        {Value::MakeStringUtf8("d\xc3\xa9j\xc3\xa0.pptx"), u"d\u00e9j\u00e0.pptx"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.argument.ToTextUtf8());
        EXPECT_EQ(ArgumentText(c.argument), c.text);
    }
}

TEST(ScriptArguments, KeywordsMatchWholeTextWithCase) {
    EXPECT_TRUE(EqualsKeyword(u"chart", "chart"));
    EXPECT_TRUE(EqualsKeyword(u"", ""));
    for (const char16_t* text : {u"Chart", u"CHART", u"chart ", u" chart", u"char", u"charts"}) {
        EXPECT_FALSE(EqualsKeyword(text, "chart")) << platform::Utf16ToUtf8(text);
    }
}

// Values reach the methods through their text: an integer where a path is
// expected is a path request for its digits (no such ending: 2), and a NUL
// ends a keyword as it would end a C string.
TEST_F(ShellFixture, MethodsSeeTheTextOfTheirArguments) {
    EXPECT_EQ(CallInt("WordRecovery", {Value::MakeInteger(5)}), 2);
    EXPECT_EQ(CallInt("WordRecovery", {Value()}), 2);
    std::srand(3);
    const int chart = CallInt("WordRecovery", {Value::MakeString(std::u16string(u"chart\0x", 7))});
    std::srand(3);
    EXPECT_EQ(chart, std::rand() % 20);
    EXPECT_EQ(Call("GetAppIofo", {Value::MakeInteger(12)}), Text(u""));
    EXPECT_EQ(CallInt("CopyRepairFile", {Value::MakeInteger(0), Value()}), 0);
}

}  // namespace
}  // namespace mendora::shell
