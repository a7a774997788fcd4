// main.cpp -- mendora-cli: repair damaged Office packages from a terminal or a script
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "BatchPlan.h"
#include "ChildInterrupts.h"
#include "CliOptions.h"
#include "Interrupts.h"
#include "ParallelRepairs.h"
#include "RepairRun.h"
#include "Report.h"
#include "RunWorkspace.h"
#include "TestGate.h"
#include "platform/PrivateTemp.h"
#include "platform/TextEscape.h"

#ifndef MENDORA_VERSION
#define MENDORA_VERSION "0"
#endif

namespace {

using namespace mendora::cli;
using platform::TerminalText;

constexpr long long kProgressThreshold = 16ll << 20;  // smaller files finish before a line helps

bool WantsProgress(const CliOptions& options, const RepairJob& job) {
    if (options.quiet || options.json || !::isatty(STDERR_FILENO)) {
        return false;
    }
    // stat, never open: opening a FIFO for reading waits for a writer.
    struct stat st {};
    return ::stat(job.input.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           st.st_size >= kProgressThreshold;
}

// Exit status of the whole run: the highest of its files' (ExitStatus.h).
int Worst(int a, int b) {
    return std::max(a, b);
}

int stdoutError = 0;  // why standard output first failed, 0 while it has not

// Writes out what is buffered for standard output, keeping the reason of the
// first failure: a later flush with nothing left to write sets no errno.
void FlushStandardOutput() {
    errno = 0;
    std::cout.flush();
    const bool failed = std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
    if (failed && stdoutError == 0) {
        stdoutError = errno != 0 ? errno : EIO;
    }
}

// What was printed is part of the result: a report lost to a full disk or a
// closed pipe must not look like success. (stdout stays open: the C++ streams
// flush it once more at exit.)
int FinishStandardOutput(int status) {
    FlushStandardOutput();
    if (stdoutError == 0) {
        return status;
    }
    std::fprintf(stderr, "mendora-cli: cannot write the report to standard output: %s\n",
                 std::strerror(stdoutError));
    return status == 0 ? 1 : status;
}

// Refuses the whole batch when outputs collide with inputs or with each other:
// nothing is written. Returns the exit status, or -1 when the batch may run.
int RefuseConflictingBatch(const CliOptions& options) {
    const std::vector<std::string> conflicts = BatchConflicts(options.jobs);
    bool any = false;
    std::set<std::string> said;  // jobs that share an output share its message
    std::vector<RepairResult> results;
    for (size_t i = 0; i < options.jobs.size(); ++i) {
        RepairResult result;
        result.job = options.jobs[i];
        result.exitStatus = 2;
        result.error = conflicts[i].empty()
                           ? options.jobs[i].input + ": not repaired: the batch was refused"
                           : conflicts[i];
        if (!conflicts[i].empty()) {
            any = true;
            if (said.insert(conflicts[i]).second) {
                std::cerr << "mendora-cli: " << TerminalText(conflicts[i]) << "\n";
            }
        }
        results.push_back(std::move(result));
    }
    if (!any) {
        return -1;
    }
    std::cerr << "mendora-cli: nothing was written\n";
    if (options.json) {
        std::cout << JsonReport(results, 2);
    }
    return 2;
}

// Diagnostics, then the file's line: on standard output, or with --json
// everything but the report goes to standard error.
void PrintResult(const CliOptions& options, const RepairResult& result) {
    const std::string diagnostics = TerminalText(result.diagnostics, true);
    if (options.json) {
        // The report owns standard output; what the rules reported goes aside.
        std::fputs(diagnostics.c_str(), stderr);
        return;
    }
    if (!diagnostics.empty() && !options.quiet) {
        std::cout << diagnostics << (diagnostics.back() == '\n' ? "" : "\n");
    }
    if (!result.ok) {
        std::cerr << HumanSummary(result) << "\n";
    } else if (!options.quiet) {
        std::cout << HumanSummary(result) << "\n";
        if (options.report) {
            std::cout << RecoveryText(result);
        }
    }
    // Each line as soon as its file is done, also into a pipe or a file.
    FlushStandardOutput();
}

// One file after the other in this process, with a progress line for large files.
void RepairOneByOne(const CliOptions& options,
                    const std::function<void(const RepairResult&)>& deliver) {
    for (const RepairJob& job : options.jobs) {
        Progress progress(WantsProgress(options, job));
        progress.Start(TerminalText(job.input));
        NoteJobStart();
        RunWorkspace workspace;
        RepairResult result = RepairOne(job, progress, workspace);
        progress.Finish();
        deliver(result);
    }
}

int RunRepairs(const CliOptions& options) {
    if (const int refused = RefuseConflictingBatch(options); refused >= 0) {
        return refused;
    }
    std::vector<RepairResult> results;
    int status = 0;
    const auto deliver = [&](const RepairResult& result) {
        status = Worst(status, result.exitStatus);
        PrintResult(options, result);
        results.push_back(result);
    };
    std::string note;
    const size_t parallel = JobsAtOnce(options.parallel, options.jobs.size(), &note);
    if (!note.empty() && !options.quiet) {
        std::cerr << "mendora-cli: " << note << "\n";
    }
    if (parallel <= 1) {
        RepairOneByOne(options, deliver);
    } else if (const int signal = RepairInChildren(options.jobs, unsigned(parallel), deliver);
               signal != 0) {
        // The lines already printed stay; the children have removed their
        // staging folders and ended.
        FlushStandardOutput();
        EndAsInterrupted(signal);
    }
    if (options.json) {
        std::cout << JsonReport(results, status);
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    std::string err;
    const auto options = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), &err);
    if (!options) {
        std::cerr << "mendora-cli: " << TerminalText(err) << "\n" << kUsage;
        return 2;
    }
    switch (options->action) {
        case CliOptions::Action::kHelp:
            std::cout << kUsage;
            return FinishStandardOutput(0);
        case CliOptions::Action::kVersion:
            std::cout << "mendora-cli " MENDORA_VERSION "\n";
            return FinishStandardOutput(0);
        case CliOptions::Action::kRepair:
            break;
    }
    // At the file size limit a write then fails with EFBIG, which is reported,
    // instead of the signal ending the run.
    ::signal(SIGXFSZ, SIG_IGN);
    InstallInterruptHandlers();
    if (const auto temp = platform::PrivateTempFolder(nullptr)) {
        RemoveAbandonedWorkspaces(*temp);
    }
    try {
        return FinishStandardOutput(RunRepairs(*options));
    } catch (const std::exception& e) {
        std::cerr << "mendora-cli: " << e.what() << "\n";
        return 1;
    }
}
