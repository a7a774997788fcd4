// DefaultProgram.h -- open a file or an address with the program the desktop associates with it
//
// Internal to the engine. With automation on (a test build, MENDORA_AUTOMATION=1) nothing is
// launched: the request is written as a line "open <address>" to the file
// MENDORA_AUTOMATION_LOG names.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class PageWindow;
class ScriptReply;

// `target` as an address: a path (starting with "/") becomes a file:// address, an address
// stays as it is; anything else gives the empty text.
std::string AddressForTarget(const std::string& target);

// True when the pages may have `address` opened: an http, https or mailto address, the help
// page (help/index.html, with or without a fragment) in one of `helpFolders` (paths ending in
// "/"), or the file:// address of a path `chosen` accepts (the files saved in this run).
bool IsOpenableAddress(const std::string& address, const std::vector<std::string>& helpFolders,
                       const std::function<bool(const std::string& path)>& chosen);

// The folders the help page may be installed in: the program's own data folder, the user's
// data folder, /usr/local/share and /usr/share, each + "mendora/".
std::vector<std::string> HelpFolders();

// Opens `target` (path or address). Returns false when it is not one, is not openable by the
// rule above, or nothing could open it.
bool OpenWithDefaultProgram(const std::string& target);

// Appends one line to the automation log, when automation is on and the log is named.
void AppendAutomationLog(const std::string& line);

void OpenExternal(PageWindow& window, JSCValue* params, const std::shared_ptr<ScriptReply>& reply);

}  // namespace engine
