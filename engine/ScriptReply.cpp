// ScriptReply.cpp -- answering one script message and reading its fields
#include "ScriptReply.h"

#include <cmath>

#include "ScriptValues.h"

namespace engine {

// Carries the answer to one script message and reads typed fields out of script objects. The
// object holds its own references to the reply and the context, so the answer may come after the
// message callback has returned. A non-null reply_ means the call is still open: the first Return
// or Reject settles it and clears the pointer, and later ones send nothing. The field readers
// never fail; a missing or wrongly typed field gives the fallback, or "null" for JSON.
ScriptReply::ScriptReply(WebKitScriptMessageReply* reply, JSCContext* context)
    : reply_(webkit_script_message_reply_ref(reply)),
      context_(JSC_CONTEXT(g_object_ref(context))) {}

ScriptReply::~ScriptReply() {
    // Does nothing if an answer was already sent; otherwise the page's promise would stay pending
    // for good. It must precede the release of the context.
    Reject("the host dropped the call");
    g_object_unref(context_);
}

void ScriptReply::Return(JSCValue* value) {
    if (reply_) {
        webkit_script_message_reply_return_value(reply_, value);
        webkit_script_message_reply_unref(reply_);
        reply_ = nullptr;
    }
    // Takes over the caller's reference to the value, and drops it even when the call was settled
    // earlier, so callers can pass a new value straight in.
    g_object_unref(value);
}

void ScriptReply::ReturnUndefined() {
    Return(jsc_value_new_undefined(context_));
}

void ScriptReply::ReturnBool(bool answer) {
    Return(jsc_value_new_boolean(context_, answer));
}

void ScriptReply::ReturnString(std::string_view text) {
    // Going through bytes keeps the explicit length, so the view needs no terminating NUL.
    GBytes* bytes = g_bytes_new(text.data(), text.size());
    Return(jsc_value_new_string_from_bytes(context_, bytes));
    g_bytes_unref(bytes);
}

void ScriptReply::ReturnValue(const Value& value) {
    Return(ScriptValueFrom(context_, value));
}

void ScriptReply::ReturnJson(const std::string& json) {
    JSCValue* value = jsc_value_new_from_json(context_, json.c_str());
    if (!value) {
        // Text that doesn't parse leaves an exception on the context; it is cleared so that it
        // can't surface in later script work, and the page receives undefined.
        jsc_context_clear_exception(context_);
        value = jsc_value_new_undefined(context_);
    }
    Return(value);
}

void ScriptReply::Reject(std::string_view message) {
    if (reply_) {
        std::string text(message);
        webkit_script_message_reply_return_error_message(reply_, text.c_str());
        webkit_script_message_reply_unref(reply_);
        reply_ = nullptr;
    }
}

namespace {

// Returns a new reference that the caller must clear, or null when there is no object to read. A
// property that doesn't exist comes back as an undefined value, not null, hence the type tests in
// the readers.
JSCValue* Field(JSCValue* object, const char* name) {
    if (!object || !jsc_value_is_object(object)) {
        return nullptr;
    }
    return jsc_value_object_get_property(object, name);
}

}  // namespace

std::string StringField(JSCValue* object, const char* name, std::string_view fallback) {
    JSCValue* field = Field(object, name);
    std::string text(fallback);
    if (field && jsc_value_is_string(field)) {
        gchar* chars = jsc_value_to_string(field);
        text = chars;
        g_free(chars);
    }
    g_clear_object(&field);
    return text;
}

int IntField(JSCValue* object, const char* name, int fallback) {
    JSCValue* field = Field(object, name);
    int number = fallback;
    if (field && jsc_value_is_number(field)) {
        double real = jsc_value_to_double(field);
        // NaN, infinities and magnitudes from 1e9 up keep the fallback, so the cast always fits an
        // int. Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
        if (std::isfinite(real) && std::fabs(real) < 1e9) {
            number = static_cast<int>(std::lround(real));
        }
    }
    g_clear_object(&field);
    return number;
}

bool BoolField(JSCValue* object, const char* name, bool fallback) {
    JSCValue* field = Field(object, name);
    bool answer = fallback;
    if (field && jsc_value_is_boolean(field)) {
        answer = jsc_value_to_boolean(field);
    }
    g_clear_object(&field);
    return answer;
}

std::string JsonField(JSCValue* object, const char* name) {
    JSCValue* field = Field(object, name);
    std::string json = "null";
    // Undefined has no JSON form, and neither has a function, for which the conversion yields
    // null; both leave "null", so the result can always be embedded in larger JSON. A string keeps
    // its quotes.
    if (field && !jsc_value_is_undefined(field)) {
        gchar* text = jsc_value_to_json(field, 0);
        if (text) {
            json = text;
            g_free(text);
        }
    }
    g_clear_object(&field);
    return json;
}

}  // namespace engine
