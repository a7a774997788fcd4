// ScriptValues_test.cpp -- page arguments to values and back, in a script context of its own
#include "ScriptValues.h"

#include <gtest/gtest.h>

namespace engine {

// A failing row shows the value's kind and text.
void PrintTo(const Value& value, std::ostream* out) {
    // Indexed by the number of the kind, so the names must stay in the order of Value::Kind.
    static const char* const kKinds[] = {"undefined", "integer", "string"};
    *out << kKinds[static_cast<int>(value.kind())] << " \"" << value.ToTextUtf8() << "\"";
}

namespace {

// GoogleTest builds a new fixture for each test, so globals or exceptions left in one script
// context cannot reach the next test.
class ScriptValuesTest : public ::testing::Test {
protected:
    ScriptValuesTest() : context_(jsc_context_new()) {}
    ~ScriptValuesTest() override { g_object_unref(context_); }

    // The caller owns the returned value and must unref it. The length -1 means the script is
    // NUL-terminated. The exception check is an EXPECT because ASSERT macros return without a
    // value and cannot be used in a function that has a result.
    JSCValue* Evaluate(const char* script) {
        JSCValue* value = jsc_context_evaluate(context_, script, -1);
        EXPECT_EQ(jsc_context_get_exception(context_), nullptr) << script;
        return value;
    }

    JSCContext* context_;
};

// Arguments as host.js tags them, and as a page that bypasses host.js could send them.
TEST_F(ScriptValuesTest, ArgumentsBecomeIntegersStringsOrUndefined) {
    // Object literals stand in parentheses so that script reads them as expressions, not blocks.
    // The doubled backslashes leave the escapes to the script parser, so the source text itself
    // holds no NUL. The rows 2147483648 and -2147483648 sit just outside and exactly on the edge
    // of the integer range.
    struct Case {
        const char* script;
        Value value;
    } cases[] = {
        {"({kind: 'i', value: 5})", Value::MakeInteger(5)},
        {"({kind: 'i', value: -2147483648})", Value::MakeInteger(-2147483647 - 1)},
        {"({kind: 's', value: 'a\\u0000b\\u00e9'})",
         Value::MakeString(std::u16string(u"a\0b\u00e9", 4))},
        {"({kind: 's', value: ''})", Value::MakeString(u"")},
        {"({kind: 'u'})", Value()},
        {"7", Value::MakeInteger(7)},
        {"2.5", Value::MakeString(u"2.5")},
        {"2147483648", Value::MakeString(u"2147483648")},
        {"true", Value::MakeString(u"true")},
        {"null", Value::MakeString(u"")},
        {"undefined", Value()},
        {"'text'", Value::MakeString(u"text")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        JSCValue* argument = Evaluate(c.script);
        EXPECT_EQ(ValueFromArgument(argument), c.value);
        g_object_unref(argument);
    }
}

TEST_F(ScriptValuesTest, AnArrayGivesEveryArgumentInOrderAndAnythingElseNone) {
    JSCValue* array = Evaluate("[{kind: 'i', value: 1}, {kind: 's', value: 'x'}, {kind: 'u'}]");
    std::vector<Value> values = ValuesFromArguments(array);
    // Stops the test here on a wrong size, since the indexing below would otherwise read past the
    // end.
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0], Value::MakeInteger(1));
    EXPECT_EQ(values[1], Value::MakeString(u"x"));
    EXPECT_EQ(values[2], Value());
    g_object_unref(array);
    // Having a length is not enough: this object is no real array, so its length of 2 is never
    // read.
    JSCValue* object = Evaluate("({length: 2})");
    EXPECT_TRUE(ValuesFromArguments(object).empty());
    EXPECT_TRUE(ValuesFromArguments(nullptr).empty());
    g_object_unref(object);
}

TEST_F(ScriptValuesTest, ResultsKeepTheirKind) {
    JSCValue* number = ScriptValueFrom(context_, Value::MakeInteger(-3));
    // The kind is checked before the content because jsc_value_to_int32 would also convert a
    // string "-3" to -3.
    ASSERT_TRUE(jsc_value_is_number(number));
    EXPECT_EQ(jsc_value_to_int32(number), -3);
    JSCValue* text = ScriptValueFrom(context_, Value::MakeString(u"caf\u00e9 \U0001F600"));
    ASSERT_TRUE(jsc_value_is_string(text));
    gchar* chars = jsc_value_to_string(text);
    // U+1F600 is a surrogate pair in the Value and must arrive as one four-byte UTF-8 sequence,
    // not as two separately encoded halves.
    EXPECT_STREQ(chars, "caf\xC3\xA9 \xF0\x9F\x98\x80");
    JSCValue* nothing = ScriptValueFrom(context_, Value());
    EXPECT_TRUE(jsc_value_is_undefined(nothing));
    g_free(chars);
    g_object_unref(number);
    g_object_unref(text);
    g_object_unref(nothing);
}

}  // namespace
}  // namespace engine
