// CliOptions.h -- the command line of mendora-cli
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace mendora::cli {

struct RepairJob {
    std::string input;
    std::string output;
};

struct CliOptions {
    enum class Action { kRepair, kHelp, kVersion } action = Action::kHelp;
    bool json = false;
    bool report = false;  // every part's fate after the file's line
    bool quiet = false;
    unsigned parallel = 0;  // -j: jobs at once; 0 when not given (one per processor)
    std::vector<RepairJob> jobs;
};

// Parses argv. On a usage error returns nullopt and puts the message in *err.
//   mendora-cli repair [--report] [--json] [-q] INPUT OUTPUT
//   mendora-cli repair [--report] [--json] [-q] [-j N] -o OUTDIR INPUT...
//   mendora-cli --help | --version
std::optional<CliOptions> ParseCommandLine(const std::vector<std::string>& args, std::string* err);

extern const char kUsage[];

}  // namespace mendora::cli
