// TestHooks.h -- what the tests may ask of the engine through the environment, in test builds only
//
// Internal to the engine. TestHooks.cpp is compiled twice: with MENDORA_TEST_HOOKS=1 into the
// programs the tests drive (engine_test_hooks), and without it into the programs that are
// installed (engine_no_test_hooks), where every function below says "not asked" and the names
// of the variables are not even in the program.
#pragma once

namespace engine {

// MENDORA_AUTOMATION is "1": WebKit automation for WebKitWebDriver, dialogs answered by the test.
bool AutomationRequested();

// MENDORA_AUTOMATION_DIALOG_ANSWERS: the file the test writes the file dialogs' answers to.
const char* DialogAnswersFile();

// MENDORA_AUTOMATION_LOG: the file "open with the default program" is logged to instead.
const char* AutomationLogFile();

// MENDORA_READY_STAMP: the file the start page's ready moment is written to (the benchmark).
const char* ReadyStampFile();

}  // namespace engine
