// DefaultProgram.h -- open a file or an address with the program the desktop associates with it
//
// Internal to the engine. With automation on (MENDORA_AUTOMATION=1) nothing is launched: the
// request is written as a line "open <address>" to the file MENDORA_AUTOMATION_LOG names.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

namespace engine {

class PageWindow;
class ScriptReply;

// `target` as an address: a path (starting with "/") becomes a file:// address, an address
// stays as it is; anything else gives the empty text.
std::string AddressForTarget(const std::string& target);

// Opens `target` (path or address). Returns false when it is not one or nothing could open it.
bool OpenWithDefaultProgram(const std::string& target);

// Appends one line to the automation log, when automation is on and the log is named.
void AppendAutomationLog(const std::string& line);

void OpenExternal(PageWindow& window, JSCValue* params, const std::shared_ptr<ScriptReply>& reply);

}  // namespace engine
