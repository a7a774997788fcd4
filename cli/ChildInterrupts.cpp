// ChildInterrupts.cpp -- record an interrupt and send it on to the children that repair
#include "ChildInterrupts.h"

#include <unistd.h>

#include <atomic>

namespace mendora::cli {
namespace {

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};

// Allocated before the handler is installed and never freed, so the handler
// only reads memory that stays valid.
std::atomic<pid_t>* childSlots = nullptr;
std::atomic<size_t> slotCount{0};
volatile sig_atomic_t received = 0;
static_assert(std::atomic<pid_t>::is_always_lock_free);

void Forward(int signal) {
    if (received == 0) {
        received = signal;
    }
    const size_t count = slotCount.load();
    for (size_t i = 0; i < count; ++i) {
        if (const pid_t pid = childSlots[i].load(); pid > 0) {
            ::kill(pid, signal);
        }
    }
}

sigset_t InterruptSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kInterrupts) {
        sigaddset(&set, signal);
    }
    return set;
}

}  // namespace

void ForwardInterruptsToChildren(size_t slots) {
    if (childSlots == nullptr) {
        childSlots = new std::atomic<pid_t>[slots];  // lives as long as the process
        for (size_t i = 0; i < slots; ++i) {
            childSlots[i].store(0);
        }
        slotCount.store(slots);
    }
    struct sigaction action {};
    action.sa_handler = Forward;
    action.sa_mask = InterruptSet();
    action.sa_flags = SA_RESTART;
    for (const int signal : kInterrupts) {
        ::sigaction(signal, &action, nullptr);
    }
}

void SetChildSlot(size_t slot, pid_t pid) {
    if (slot < slotCount.load()) {
        childSlots[slot].store(pid);
    }
}

int ReceivedInterrupt() {
    return received;
}

void EndAsInterrupted(int signal) {
    ::signal(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);  // not reached: the default action of each of them ends the process
}

InterruptsBlocked::InterruptsBlocked() {
    const sigset_t set = InterruptSet();
    ::sigprocmask(SIG_BLOCK, &set, &previous_);
}

void InterruptsBlocked::Unblock() {
    if (blocked_) {
        ::sigprocmask(SIG_SETMASK, &previous_, nullptr);
        blocked_ = false;
    }
}

}  // namespace mendora::cli
