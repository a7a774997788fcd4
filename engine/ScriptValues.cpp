// ScriptValues.cpp -- script values in and out of the bridge
#include "ScriptValues.h"

#include <cmath>
#include <string>

namespace engine {

namespace {

// Null and undefined become empty text before the conversion, because String(null) would give
// "null". Other text is read as a C string, so it ends at the first NUL.
std::string TextOf(JSCValue* value) {
    if (jsc_value_is_null(value) || jsc_value_is_undefined(value)) {
        return {};
    }
    gchar* chars = jsc_value_to_string(value);  // as the script's String(value)
    std::string text = chars ? chars : "";
    g_free(chars);
    return text;
}

// JSC hands strings out as UTF-8 that stops at no NUL: read them with their length.
Value StringValueOf(JSCValue* value) {
    if (!jsc_value_is_string(value)) {
        return Value::MakeStringUtf8(TextOf(value));
    }
    GBytes* bytes = jsc_value_to_string_as_bytes(value);
    gsize size = 0;
    const char* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    // MakeStringUtf8 converts into the Value's own UTF-16 storage, so the bytes can be released
    // right after. An empty string may come with a null data pointer, hence the substitute.
    Value text = Value::MakeStringUtf8(std::string_view(data ? data : "", size));
    g_bytes_unref(bytes);
    return text;
}

Value PlainValue(JSCValue* value) {
    if (jsc_value_is_undefined(value)) {
        return Value();
    }
    if (jsc_value_is_number(value)) {
        double real = jsc_value_to_double(value);
        // NaN fails the first test because it never equals itself, and infinity fails the range,
        // so both end as text. The range is tested before the cast, which is undefined for a
        // double outside it: 7 becomes an integer, 2147483648 the string "2147483648".
        if (std::trunc(real) == real && real >= INT32_MIN && real <= INT32_MAX) {
            return Value::MakeInteger(static_cast<std::int32_t>(real));
        }
    }
    return StringValueOf(value);
}

}  // namespace

Value ValueFromArgument(JSCValue* argument) {
    if (!jsc_value_is_object(argument) || jsc_value_is_array(argument) ||
        !jsc_value_object_has_property(argument, "kind")) {
        return PlainValue(argument);
    }
    // Both lookups return references owned here, released once the value is built. A missing
    // "value" property reads as undefined.
    JSCValue* kind = jsc_value_object_get_property(argument, "kind");
    JSCValue* inner = jsc_value_object_get_property(argument, "value");
    std::string tag = TextOf(kind);
    Value value;
    // Tag and content may disagree: {kind: 'i', value: 2.5} ends as the string "2.5", {kind: 's',
    // value: 5} as the string "5", and 'u' gives undefined whatever the value holds.
    if (tag == "i" && jsc_value_is_number(inner)) {
        value = PlainValue(inner);
    } else if (tag == "s") {
        value = StringValueOf(inner);
    } else if (tag != "u") {
        value = PlainValue(inner);
    }
    g_object_unref(kind);
    g_object_unref(inner);
    return value;
}

std::vector<Value> ValuesFromArguments(JSCValue* arguments) {
    std::vector<Value> values;
    if (!arguments || !jsc_value_is_array(arguments)) {
        return values;
    }
    JSCValue* length = jsc_value_object_get_property(arguments, "length");
    int count = jsc_value_to_int32(length);
    g_object_unref(length);
    for (int i = 0; i < count; ++i) {
        // A hole in the array reads as undefined, so later arguments keep their positions.
        JSCValue* argument = jsc_value_object_get_property_at_index(arguments, i);
        values.push_back(ValueFromArgument(argument));
        g_object_unref(argument);
    }
    return values;
}

JSCValue* ScriptValueFrom(JSCContext* context, const Value& value) {
    switch (value.kind()) {
        case Value::Kind::Integer:
            return jsc_value_new_number(context, value.integer());
        case Value::Kind::String: {
            std::string text = value.ToTextUtf8();
            // The explicit size carries embedded NULs across, where a C string would be cut.
            GBytes* bytes = g_bytes_new(text.data(), text.size());
            JSCValue* script = jsc_value_new_string_from_bytes(context, bytes);
            g_bytes_unref(bytes);
            return script;
        }
        case Value::Kind::Undefined:
            break;
    }
    return jsc_value_new_undefined(context);
}

}  // namespace engine
