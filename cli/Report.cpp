// Report.cpp -- summaries and the JSON report of mendora-cli
#include "Report.h"

#include <cstdio>

#include "RecoveryLines.h"
#include "platform/TextEscape.h"

namespace mendora::cli {
namespace {

using platform::JsonString;
using platform::TerminalText;

// Turns finished repair results into text for a reader at a terminal and into one JSON document
// for programs. Both read the same results and the same recovery totals, but the terminal text
// passes paths, part names and errors through TerminalText, while JSON passes them through
// JsonString, which supplies the surrounding quotes. The functions return strings and keep no
// state between calls, so printing and the choice of the overall exit status stay with the caller.
std::string Bytes(uint64_t n) {
    char text[32];
    if (n < 10 * 1024) {
        std::snprintf(text, sizeof text, "%llu bytes", (unsigned long long)n);
    } else if (n < 10 * 1024 * 1024) {
        // Sizes turn to KiB only from 10 * 1024 up, so 10239 stays "10239 bytes" and 10240 becomes
        // "10 KiB".
        std::snprintf(text, sizeof text, "%.0f KiB", double(n) / 1024);
    } else {
        std::snprintf(text, sizeof text, "%.1f MiB", double(n) / (1024 * 1024));
    }
    return text;
}

// "9 parts: 4 whole, 1 cut, ...; references removed from 2" -- zero counts
// left out, and "45 parts, all whole" when nothing happened.
std::string TotalsSentence(const RecoveryTotals& totals) {
    const size_t whole = totals.byFate[size_t(RecoveryFate::kWhole)];
    std::string text = std::to_string(totals.Parts()) + (totals.Parts() == 1 ? " part" : " parts");
    // A whole part can still have lost references, so both conditions are needed: three whole
    // parts with one affected give "3 parts: 3 whole; references removed from 1". An empty report
    // also passes and reads "0 parts, all whole".
    if (whole == totals.Parts() && totals.referencesRemoved == 0) {
        return text + (totals.Parts() == 1 ? ", whole" : ", all whole");
    }
    text += ":";
    const char* separator = " ";
    for (size_t fate = 0; fate < kRecoveryFates; ++fate) {
        if (totals.byFate[fate] != 0) {
            text += separator + std::to_string(totals.byFate[fate]) + " " +
                    RecoveryFateName(RecoveryFate(fate));
            // Switched only after a count is written, so skipped zero counts leave no stray comma.
            separator = ", ";
        }
    }
    if (totals.referencesRemoved != 0) {
        text += "; references removed from " + std::to_string(totals.referencesRemoved);
    }
    return text;
}

// "left out" -> "leftOut", for JSON keys.
std::string CamelCase(const char* words) {
    std::string key;
    bool upper = false;
    for (const char* c = words; *c != '\0'; ++c) {
        if (*c == ' ') {
            upper = true;
        } else {
            // The arithmetic holds only for a lowercase ASCII letter after a space, so fate names
            // must keep to that form.
            key += upper ? char(*c - 'a' + 'A') : *c;
            upper = false;
        }
    }
    return key;
}

std::string JsonRecovery(const RecoveryReport& report) {
    std::string out = "{\"parts\": [";
    for (size_t i = 0; i < report.parts.size(); ++i) {
        const PartRecovery& part = report.parts[i];
        out += i ? ", {" : "{";
        // The fate name goes in between literal quotes without escaping, so it must hold no quote
        // or backslash. Here it keeps its spaces, unlike the keys in the totals.
        out += "\"name\": " + JsonString(part.name) + ", \"fate\": \"" +
               RecoveryFateName(part.fate) + "\"";
        if (part.noted) {
            // A declared count of 0 is written as null, so a reader can't take it for a real
            // count.
            out += ", \"kept\": " + std::to_string(part.kept) + ", \"declared\": " +
                   (part.declared != 0 ? std::to_string(part.declared) : "null");
        }
        if (part.pastGap) {
            // "before" repeats the kept count, so this object can be read without "kept", which
            // depends on a separate flag.
            out += ", \"recoveredPastDamage\": {\"before\": " + std::to_string(part.kept) +
                   ", \"after\": " + std::to_string(part.after) +
                   ", \"placed\": " + std::to_string(part.placed) + "}";
        }
        out +=
            std::string(", \"referencesRemoved\": ") + (part.referencesRemoved ? "true" : "false");
        if (!part.reason.empty()) {
            out += ", \"reason\": " + JsonString(part.reason);
        }
        out += "}";
    }
    const RecoveryTotals totals = report.Totals();
    out += "], \"totals\": {\"parts\": " + std::to_string(totals.Parts());
    for (size_t fate = 0; fate < kRecoveryFates; ++fate) {
        out += ", \"" + CamelCase(RecoveryFateName(RecoveryFate(fate))) +
               "\": " + std::to_string(totals.byFate[fate]);
    }
    // A number here, but true or false under the same key in each part.
    out += ", \"referencesRemoved\": " + std::to_string(totals.referencesRemoved) + "}";
    if (report.restoredLineEndings) {
        // The key is absent rather than false when nothing was restored.
        out += ", \"restoredFromLineEndingConversion\": true";
    }
    return out + "}";
}

}  // namespace

std::string HumanSummary(const RepairResult& r) {
    // A failed result gives its error alone, with no sizes or totals.
    if (!r.ok) {
        return "mendora-cli: " + TerminalText(r.error);
    }
    // Told first: every part may be whole only because the conversion was undone.
    const std::string restored =
        r.recovery.restoredLineEndings ? "restored from a line-ending conversion; " : "";
    return TerminalText(r.job.input) + " -> " + TerminalText(r.job.output) + ": " + restored +
           TotalsSentence(r.recovery.Totals()) + "; " + Bytes(r.bytesWritten) + " written";
}

std::string RecoveryText(const RepairResult& r) {
    std::string text;
    for (const PartRecovery& part : r.recovery.parts) {
        text += RecoveryPartLine(part, TerminalText(part.name)) + "\n";
    }
    return text;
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
        // A failed result may have stopped before the repair, with its fates still at their
        // initial kKept, so these fields are written only on success.
        if (r.ok) {
            out += ", \"entries\": " + std::to_string(r.entries) + ", \"contentTypes\": \"" +
                   FateName(r.contentTypes) + "\", \"relationships\": \"" +
                   FateName(r.relationships) +
                   "\", \"bytesWritten\": " + std::to_string(r.bytesWritten) +
                   ", \"report\": " + JsonRecovery(r.recovery);
        } else {
            out += ", \"error\": " + JsonString(r.error);
        }
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.3f", r.seconds);
        out += std::string(", \"seconds\": ") + seconds + "}";
    }
    // An empty batch closes the array on the same line, as "results": [].
    out += results.empty() ? "],\n" : "\n  ],\n";
    out += "  \"exitStatus\": " + std::to_string(exitStatus) + "\n}\n";
    return out;
}

}  // namespace mendora::cli
