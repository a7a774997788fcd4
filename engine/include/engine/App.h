// App.h -- start and run the page host: toolkit start-up, automation, the event loop
//
// Order of use:  engine::Init() -> open the archive -> Window::CreateMain() -> handlers ->
// Load() -> Show() -> engine::Run().
#pragma once

#include <functional>
#include <string>

namespace engine {

// Starts the toolkit and the web engine. Returns false when there is no display to show
// windows on (nothing else has been started then). Call once, first, on the thread that will
// run the loop. The command line is never looked at.
//
// In a test build (MENDORA_TEST_HOOKS), when the environment variable MENDORA_AUTOMATION is
// exactly "1", WebKit automation is allowed, so that WebKitWebDriver can drive the program
// (the driver's session gets the main window's view); the file dialogs and "open with the
// default program" then also take their answers from the test (see TestHooks.h). In every
// other case, and always in an installed program, automation is off.
bool Init();

// True when Init turned automation on.
bool AutomationEnabled();

// Runs the event loop until the main window has been destroyed or Quit is called. Returns the
// code given to Quit, else 0.
int Run();

// Ends Run at its next turn with `exitCode`. Windows still open are left as they are.
void Quit(int exitCode);

// Runs `task` on the user-interface thread at a later turn of the loop. Callable from any
// thread; the task is destroyed on the user-interface thread too, after it ran. Tasks posted
// after Run has returned never run (they are destroyed unrun at exit).
void PostToMainLoop(std::function<void()> task);

// True when `path` is the answer the user gave to a save dialog of this run (the file
// chooser's, or with automation the test's), so a native method may write there.
bool WasChosenInSaveDialog(const std::string& path);

}  // namespace engine
