// MethodTable.h -- the native methods by name and argument count, and the call dispatcher
#pragma once

#include <span>
#include <string_view>

#include "ScriptArguments.h"

namespace mendora::shell {

// A method that answers at once, and one that answers when its work is done.
using NativeMethod = Value (*)(std::span<const Value> args);
using LaterMethod = void (*)(std::span<const Value> args, const Answer& answer);

struct MethodRow {
    std::string_view name;
    size_t argumentCount;
    NativeMethod method;  // exactly one of the two is set
    LaterMethod later;
};

// Every method the pages may call, each with its exact argument count.
std::span<const MethodRow> MethodTable();

// The most arguments any method takes: a longer call is refused unread.
size_t WidestCall();

// Runs the row whose name equals `name` byte for byte (letter case counts) and
// whose count equals the number of arguments, on copies of the arguments; its
// value goes to `answer` (at once, or later for a LaterMethod). Returns false,
// calling nothing, when no row matches: the page's call is then rejected.
bool DispatchScriptCall(std::string_view name, std::span<const Value> args, const Answer& answer);

}  // namespace mendora::shell
