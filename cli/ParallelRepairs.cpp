// ParallelRepairs.cpp -- keep up to N child repairs running and report them in input order
#include "ParallelRepairs.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

#include "ChildInterrupts.h"
#include "ChildJob.h"
#include "Interrupts.h"

namespace mendora::cli {
namespace {

using Results = std::vector<std::optional<RepairResult>>;

RepairResult NotStarted(const RepairJob& job, const std::string& reason) {
    RepairResult result;
    result.job = job;
    result.exitStatus = 1;
    result.error = job.input + ": not repaired: " + reason;
    return result;
}

// Waits until at least one child has written or ended, takes what they wrote,
// and turns each ended child into its result. Returns at once on an interrupt:
// the caller decides what comes next.
void CollectFromChildren(const std::vector<RepairJob>& jobs, std::vector<ChildJob>* running,
                         std::vector<size_t>* freeSlots, Results* done) {
    std::vector<pollfd> fds;
    for (const ChildJob& child : *running) {
        fds.push_back({child.pipe.Get(), POLLIN, 0});
    }
    if (::poll(fds.data(), fds.size(), -1) <= 0) {
        return;
    }
    for (size_t i = fds.size(); i-- > 0;) {
        ChildJob& child = (*running)[i];
        if (fds[i].revents == 0 || ReadFromChild(&child)) {
            continue;
        }
        (*done)[child.index] = ReapChildJob(&child, jobs[child.index]);
        freeSlots->push_back(child.slot);
        running->erase(running->begin() + std::ptrdiff_t(i));
    }
}

}  // namespace

int RepairInChildren(const std::vector<RepairJob>& jobs, unsigned parallel,
                     const std::function<void(const RepairResult&)>& deliver) {
    const size_t width = std::clamp<size_t>(parallel, 1, std::max<size_t>(jobs.size(), 1));
    ForwardInterruptsToChildren(width);
    std::vector<size_t> freeSlots;
    for (size_t slot = width; slot-- > 0;) {
        freeSlots.push_back(slot);
    }
    std::vector<ChildJob> running;
    Results done(jobs.size());
    size_t next = 0, delivered = 0;
    while (delivered < jobs.size() && (ReceivedInterrupt() == 0 || !running.empty())) {
        // A failed fork is tried again once a running child has ended; with
        // none running there is nothing to wait for, and that job fails.
        bool canStart = true;
        while (canStart && next < jobs.size() && !freeSlots.empty()) {
            ChildJob child;
            child.index = next;
            child.slot = freeSlots.back();
            std::string err;
            switch (StartChildJob(jobs[next], running, &child, &err)) {
                case StartOutcome::kStarted:
                    freeSlots.pop_back();
                    running.push_back(std::move(child));
                    ++next;
                    break;
                case StartOutcome::kFailed:
                    if (running.empty()) {
                        done[next] = NotStarted(jobs[next], err);
                        ++next;
                    }
                    canStart = running.empty();
                    break;
                case StartOutcome::kInterrupted:
                    canStart = false;
                    break;
            }
        }
        if (!running.empty()) {
            CollectFromChildren(jobs, &running, &freeSlots, &done);
        }
        while (ReceivedInterrupt() == 0 && delivered < jobs.size() && done[delivered]) {
            deliver(*done[delivered++]);
        }
    }
    // With no child left to wait for, an interrupt ends this process at once
    // again, as it does a single run.
    InstallInterruptHandlers();
    return ReceivedInterrupt();
}

}  // namespace mendora::cli
