// ChildInterrupts.h -- while jobs run in child processes, pass interrupts on to them
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <cstddef>

namespace mendora::cli {

// Replaces this process's handlers for SIGINT, SIGTERM and SIGHUP: a signal is
// recorded and sent on to every child in a slot, so that `kill` of this
// process alone stops them too (a terminal's interrupt reaches them anyway:
// they share its process group). The process goes on until its children end;
// call EndAsInterrupted then. Makes `slots` empty slots.
void ForwardInterruptsToChildren(size_t slots);

// Puts a child in a slot, or empties it (pid 0). Call with interrupts blocked
// around fork, so that no signal falls between the birth and the record.
void SetChildSlot(size_t slot, pid_t pid);

// The first interrupt received since ForwardInterruptsToChildren, or 0.
int ReceivedInterrupt();

// Ends the process as the interrupt would have ended it, had it not been
// caught, so a caller sees the same status as for a single run.
[[noreturn]] void EndAsInterrupted(int signal);

// Blocks the three interrupts while alive. A new child starts with them
// blocked, installs its own handlers, then calls Unblock.
class InterruptsBlocked {
public:
    InterruptsBlocked();
    ~InterruptsBlocked() { Unblock(); }
    InterruptsBlocked(const InterruptsBlocked&) = delete;
    InterruptsBlocked& operator=(const InterruptsBlocked&) = delete;

    void Unblock();

private:
    sigset_t previous_;
    bool blocked_ = true;
};

}  // namespace mendora::cli
