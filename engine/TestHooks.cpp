// TestHooks.cpp -- the environment the tests drive the engine with; empty in installed programs
#include "TestHooks.h"

#include <glib.h>

namespace engine {

#if defined(MENDORA_TEST_HOOKS) && MENDORA_TEST_HOOKS

bool AutomationRequested() {
    return g_strcmp0(g_getenv("MENDORA_AUTOMATION"), "1") == 0;
}

const char* DialogAnswersFile() {
    return g_getenv("MENDORA_AUTOMATION_DIALOG_ANSWERS");
}

const char* AutomationLogFile() {
    return g_getenv("MENDORA_AUTOMATION_LOG");
}

const char* ReadyStampFile() {
    return g_getenv("MENDORA_READY_STAMP");
}

#else

bool AutomationRequested() {
    return false;
}

const char* DialogAnswersFile() {
    return nullptr;
}

const char* AutomationLogFile() {
    return nullptr;
}

const char* ReadyStampFile() {
    return nullptr;
}

#endif

}  // namespace engine
