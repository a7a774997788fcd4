// ScriptArguments.h -- how the native methods read their arguments
#pragma once

#include <functional>
#include <string>

#include "engine/Value.h"

namespace mendora::shell {

using Value = engine::Value;

// Answers a page's call, now or later, on the user-interface thread (engine/Window.h).
using Answer = std::function<void(const Value& result)>;

// The text of an argument: a string gives its characters, any other value its
// simple conversion (an integer in decimal, undefined the empty text). The
// text ends at the first NUL character, as a C string handed to the methods
// would.
std::u16string ArgumentText(const Value& argument);

// True when `text` is exactly `keyword`, letter case included ("Chart" is not
// "chart"). The keyword is ASCII.
bool EqualsKeyword(const std::u16string& text, const char* keyword);

}  // namespace mendora::shell
