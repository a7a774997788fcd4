// ScriptValues.h -- script values in and out of the bridge: page arguments to Value and back
//
// Internal to engine. host.js sends each argument as {kind: 'i'|'s'|'u', value}; see
// engine/include/engine/Value.h for the conversion the page applies first.
#pragma once

#include <webkit2/webkit2.h>

#include <vector>

#include "engine/Value.h"

namespace engine {

// One argument as host.js packs it. Anything else (a page bypassing host.js) is read by the
// same simple conversion: a whole 32-bit number stays a number, other values become text.
Value ValueFromArgument(JSCValue* argument);

// Every element of an array of arguments; a value that is not an array gives no arguments.
std::vector<Value> ValuesFromArguments(JSCValue* arguments);

// A new script value in `context` (transfer full).
JSCValue* ScriptValueFrom(JSCContext* context, const Value& value);

}  // namespace engine
