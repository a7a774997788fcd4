// Report.cpp -- summaries and the JSON report of mendora-cli
#include "Report.h"

#include <cstdio>

#include "TextEscape.h"

namespace mendora::cli {
namespace {

std::string Bytes(uint64_t n) {
    char text[32];
    if (n < 10 * 1024) {
        std::snprintf(text, sizeof text, "%llu bytes", (unsigned long long)n);
    } else if (n < 10 * 1024 * 1024) {
        std::snprintf(text, sizeof text, "%.0f KiB", double(n) / 1024);
    } else {
        std::snprintf(text, sizeof text, "%.1f MiB", double(n) / (1024 * 1024));
    }
    return text;
}

std::string PartSentence(const char* name, PartFate fate) {
    switch (fate) {
        case PartFate::kRebuilt:
            return std::string(name) + " rebuilt";
        case PartFate::kMended:
            return std::string(name) + " mended";
        case PartFate::kFailed:
            return std::string(name) + " failed";
        case PartFate::kKept:
            break;
    }
    return std::string(name) + " kept";
}

}  // namespace

std::string HumanSummary(const RepairResult& r) {
    if (!r.ok) {
        return "mendora-cli: " + TerminalText(r.error);
    }
    return TerminalText(r.job.input) + " -> " + TerminalText(r.job.output) + ": " +
           std::to_string(r.entries) + " entries salvaged; " +
           PartSentence("[Content_Types].xml", r.contentTypes) + ", " +
           PartSentence("_rels/.rels", r.relationships) + "; " + Bytes(r.bytesWritten) + " written";
}

std::string JsonReport(const std::vector<RepairResult>& results, int exitStatus) {
    std::string out = "{\n  \"results\": [";
    for (size_t i = 0; i < results.size(); ++i) {
        const RepairResult& r = results[i];
        out += i ? ",\n    {" : "\n    {";
        out += "\"input\": " + JsonString(r.job.input) +
               ", \"output\": " + JsonString(r.job.output) +
               ", \"ok\": " + (r.ok ? "true" : "false") +
               ", \"exitStatus\": " + std::to_string(r.exitStatus);
        if (r.ok) {
            out += ", \"entries\": " + std::to_string(r.entries) + ", \"contentTypes\": \"" +
                   FateName(r.contentTypes) + "\", \"relationships\": \"" +
                   FateName(r.relationships) +
                   "\", \"bytesWritten\": " + std::to_string(r.bytesWritten);
        } else {
            out += ", \"error\": " + JsonString(r.error);
        }
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.3f", r.seconds);
        out += std::string(", \"seconds\": ") + seconds + "}";
    }
    out += results.empty() ? "],\n" : "\n  ],\n";
    out += "  \"exitStatus\": " + std::to_string(exitStatus) + "\n}\n";
    return out;
}

}  // namespace mendora::cli
