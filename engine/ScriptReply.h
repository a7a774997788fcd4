// ScriptReply.h -- answering one script message: values made in the page's script context
//
// Internal to the engine. Holds a reference to the pending reply until it is answered (or
// until the last holder lets go: an unanswered reply then rejects, so no page waits forever).
#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

namespace engine {

class Value;

class ScriptReply {
public:
    ScriptReply(WebKitScriptMessageReply* reply, JSCContext* context);
    ~ScriptReply();
    ScriptReply(const ScriptReply&) = delete;
    ScriptReply& operator=(const ScriptReply&) = delete;

    JSCContext* Context() const { return context_; }

    // Each answers the message once; later answers are ignored. `value` is consumed.
    void Return(JSCValue* value);
    void ReturnUndefined();
    void ReturnBool(bool answer);
    void ReturnString(std::string_view text);
    void ReturnValue(const Value& value);
    // `json` must be JSON text; text that is not becomes undefined.
    void ReturnJson(const std::string& json);
    void Reject(std::string_view message);

private:
    WebKitScriptMessageReply* reply_;
    JSCContext* context_;
};

// Reading the fields of a message's params object; a missing field or another type gives the
// fallback.
std::string StringField(JSCValue* object, const char* name, std::string_view fallback = {});
int IntField(JSCValue* object, const char* name, int fallback = 0);
bool BoolField(JSCValue* object, const char* name, bool fallback = false);
// The field as JSON text ("null" when missing).
std::string JsonField(JSCValue* object, const char* name);

}  // namespace engine
