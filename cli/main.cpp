// main.cpp -- mendora-cli: repair damaged Office packages from a terminal or a script
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "CliOptions.h"
#include "Interrupts.h"
#include "RepairRun.h"
#include "Report.h"
#include "platform/PrivateTemp.h"

#ifndef MENDORA_VERSION
#define MENDORA_VERSION "0"
#endif

namespace {

using namespace mendora::cli;

constexpr long long kProgressThreshold = 16ll << 20;  // smaller files finish before a line helps

bool WantsProgress(const CliOptions& options, const RepairJob& job) {
    if (options.quiet || options.json || !::isatty(STDERR_FILENO)) {
        return false;
    }
    FILE* f = std::fopen(job.input.c_str(), "rb");
    if (f == nullptr)
        return false;
    std::fseek(f, 0, SEEK_END);
    const long long size = std::ftell(f);
    std::fclose(f);
    return size >= kProgressThreshold;
}

// Exit status of the whole run: 2 wins over 1, 1 over 0.
int Worst(int a, int b) {
    return a == 2 || b == 2 ? 2 : (a == 1 || b == 1 ? 1 : 0);
}

int RunRepairs(const CliOptions& options) {
    std::vector<RepairResult> results;
    int status = 0;
    for (const RepairJob& job : options.jobs) {
        Progress progress(WantsProgress(options, job));
        progress.Start(job.input);
        RepairResult result = RepairOne(job, progress);
        progress.Finish();
        status = Worst(status, result.exitStatus);
        if (options.json) {
            // The report owns standard output; what the rules reported goes aside.
            std::fputs(result.diagnostics.c_str(), stderr);
        } else {
            if (!result.diagnostics.empty() && !options.quiet) {
                std::cout << result.diagnostics << (result.diagnostics.back() == '\n' ? "" : "\n");
            }
            if (!result.ok) {
                std::cerr << HumanSummary(result) << "\n";
            } else if (!options.quiet) {
                std::cout << HumanSummary(result) << "\n";
            }
        }
        results.push_back(std::move(result));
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
        std::cerr << "mendora-cli: " << err << "\n" << kUsage;
        return 2;
    }
    switch (options->action) {
        case CliOptions::Action::kHelp:
            std::cout << kUsage;
            return 0;
        case CliOptions::Action::kVersion:
            std::cout << "mendora-cli " MENDORA_VERSION "\n";
            return 0;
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
        return RunRepairs(*options);
    } catch (const std::exception& e) {
        std::cerr << "mendora-cli: " << e.what() << "\n";
        return 1;
    }
}
