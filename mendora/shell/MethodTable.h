// MethodTable.h -- the native methods by name and argument count, and the call dispatcher
#pragma once

#include <span>
#include <string_view>

#include "ScriptArguments.h"

namespace mendora::shell {

using NativeMethod = Value (*)(std::span<const Value> args);

struct MethodRow {
    std::string_view name;
    size_t argumentCount;
    NativeMethod method;
};

// Every method the pages may call, each with its exact argument count.
std::span<const MethodRow> MethodTable();

// Runs the row whose name equals `name` byte for byte (letter case counts) and
// whose count equals the number of arguments, on copies of the arguments, and
// stores its value in *result. Returns false, leaving *result untouched, when
// no row matches: the page's call is then rejected.
bool DispatchScriptCall(std::string_view name, std::span<const Value> args, Value* result);

}  // namespace mendora::shell
