// ChildJob.cpp -- fork a repair, read its result from a pipe, and reap it
#include "ChildJob.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "ChildInterrupts.h"
#include "Interrupts.h"
#include "Progress.h"
#include "ResultRecord.h"
#include "TestGate.h"

namespace mendora::cli {
namespace {

// The child: its own interrupt handling first, then the repair, then the
// record. It ends with _exit: the parent's stdio buffers and static objects
// are not the child's to flush or destroy.
[[noreturn]] void RunInChild(const RepairJob& job, int out, pid_t parent,
                             InterruptsBlocked& blocked) {
    InstallInterruptHandlers();
    // A parent killed outright must not leave children writing on unseen.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) {
        ::raise(SIGTERM);  // it died before the request was in place
    }
    blocked.Unblock();
    Progress silent(false);
    const std::string record = EncodeResult(RepairOne(job, silent));
    ::_exit(platform::WriteAll(out, record.data(), record.size()) ? 0 : 1);
}

std::string HowItEnded(int status) {
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        return "its process was killed by signal " + std::to_string(signal) + " (" +
               ::strsignal(signal) + ")";
    }
    return "its process ended without a result (exit status " +
           std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")";
}

}  // namespace

StartOutcome StartChildJob(const RepairJob& job, const std::vector<ChildJob>& others,
                           ChildJob* child, std::string* err) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        *err = std::string("cannot start a process for it: ") + std::strerror(errno);
        return StartOutcome::kFailed;
    }
    platform::UniqueFd readEnd(ends[0]), writeEnd(ends[1]);
    // What is still buffered would be written twice, by both processes.
    std::cout.flush();
    std::fflush(nullptr);
    InterruptsBlocked blocked;
    if (ReceivedInterrupt() != 0) {
        return StartOutcome::kInterrupted;
    }
    const pid_t parent = ::getpid();
    NoteJobStart();
    const pid_t pid = ::fork();
    if (pid == 0) {
        readEnd = platform::UniqueFd();
        for (const ChildJob& other : others) {
            ::close(other.pipe.Get());
        }
        RunInChild(job, writeEnd.Get(), parent, blocked);
    }
    if (pid < 0) {
        *err = std::string("cannot start a process for it: ") + std::strerror(errno);
        return StartOutcome::kFailed;
    }
    SetChildSlot(child->slot, pid);
    child->pid = pid;
    child->pipe = std::move(readEnd);
    child->record.clear();
    child->start = std::chrono::steady_clock::now();
    return StartOutcome::kStarted;
}

bool ReadFromChild(ChildJob* child) {
    char buffer[65536];
    ssize_t got;
    do {
        got = ::read(child->pipe.Get(), buffer, sizeof buffer);
    } while (got < 0 && errno == EINTR);
    if (got > 0) {
        child->record.append(buffer, size_t(got));
    }
    return got > 0;
}

RepairResult ReapChildJob(ChildJob* child, const RepairJob& job) {
    // Out of the slot before it is reaped: once reaped, its pid may be
    // another process's, which a forwarded interrupt must not reach.
    SetChildSlot(child->slot, 0);
    int status = 0;
    while (::waitpid(child->pid, &status, 0) < 0 && errno == EINTR) {
    }
    child->pipe = platform::UniqueFd();
    RepairResult result;
    result.job = job;
    // A whole record stands even when the child was killed after sending it:
    // the job was done.
    if (DecodeResult(child->record, &result)) {
        return result;
    }
    result.exitStatus = 1;
    result.error = job.input + ": not repaired: " + HowItEnded(status);
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - child->start).count();
    return result;
}

}  // namespace mendora::cli
