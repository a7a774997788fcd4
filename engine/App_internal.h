// App_internal.h -- what the engine's parts need of its start-up: settings, state, the end
//
// Internal to the engine.
#pragma once

#include <webkit2/webkit2.h>

namespace engine {

// True once Init has succeeded.
bool Started();

// The settings every page view shares (no plug-ins, no script-opened windows, ...).
WebKitSettings* SharedSettings();

// The main window has been destroyed: ends Run.
void MainWindowGone();

}  // namespace engine
