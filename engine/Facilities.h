// Facilities.h -- the host facilities a page reaches through `host` (engine/js/host.js)
//
// Internal to the engine.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string_view>

namespace engine {

class PageWindow;
class ScriptReply;

// Runs the facility `method` for `window` with the message's params and answers `reply`
// (perhaps later). Returns false when there is no such facility (the reply is untouched).
bool RunFacility(PageWindow& window, std::string_view method, JSCValue* params,
                 const std::shared_ptr<ScriptReply>& reply);

}  // namespace engine
