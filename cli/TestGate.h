// TestGate.h -- a point where the tests can hold a run (inert unless they ask)
#pragma once

#include <string>

namespace mendora::cli {

// When the environment variable MENDORA_CLI_TEST_GATE names a folder, writes
// this process's id and the time its job was started (see NoteJobStart) to
// "<folder>/<name of input>.started" and waits until "<folder>/<name of
// input>.go" exists (at most two minutes), so a test can see which runs are
// under way at once and since when, finish them in the order it likes, or
// kill one midway. Without the variable it returns at once. Built only into
// the programs the tests run (MENDORA_TEST_HOOKS); the installed mendora-cli
// returns at once and does not hold the variable's name.
void PassTestGate(const std::string& input);

// Notes now (the steady clock) as the start of the next job: the one this
// process runs next, or the one a child forked after this call runs. A test
// compares it with the moment it let another job go, which no sleep can
// prove. Without a note, the gate gives the time it was reached.
void NoteJobStart();

}  // namespace mendora::cli
