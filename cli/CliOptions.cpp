// CliOptions.cpp -- parse the command line of mendora-cli
#include "CliOptions.h"

#include "platform/Text.h"

namespace mendora::cli {

// Turns the argument list into a CliOptions, or into nullopt with a one-line reason in *err. A
// single pass sorts the arguments into flags, an optional output folder and a list of bare paths.
// The paths become jobs only after that pass, because -o may come after the inputs it applies to.
// With an output folder each path is one job; without it, exactly two paths make a single job.
const char kUsage[] =
    "usage: mendora-cli repair [--report] [--json] [-q] INPUT OUTPUT\n"
    "       mendora-cli repair [--report] [--json] [-q] [-j N] -o OUTDIR INPUT...\n"
    "       mendora-cli --help | --version\n"
    "\n"
    "Repairs damaged PowerPoint (.pptx), Word (.docx) and Excel (.xlsx) files:\n"
    "salvages every entry that can still be found, rebuilds or mends\n"
    "[Content_Types].xml and _rels/.rels, and writes a repaired copy.\n"
    "The input is never changed or overwritten. Every Office Open XML form is\n"
    "taken, in any letter case: pptx pptm ppsx ppsm potx potm, docx docm dotx\n"
    "dotm, xlsx xlsm xltx xltm.\n"
    "\n"
    "  -o OUTDIR   write each repaired copy into OUTDIR under its input's name\n"
    "  -j N        repair up to N files at once, each in a process of its own\n"
    "              (default: one per processor; at most four per processor;\n"
    "              -j 1 repairs them one by one); the lines still come in the\n"
    "              order of the inputs\n"
    "  --report    after each file's line, list every part with what became of\n"
    "              it: whole, cut (bytes kept of bytes declared), damaged (its\n"
    "              data failed its check, or recovered past damage: bytes\n"
    "              before the gap, lost in it, recovered after it), closed (XML\n"
    "              mended), repaired (one damaged byte undone, proven by its\n"
    "              CRC), left out or rebuilt, and whether references to lost\n"
    "              parts were removed\n"
    "  --json      print a machine-readable report on standard output, with\n"
    "              every part as --report lists it\n"
    "  -q          print nothing but errors\n"
    "\n"
    "Exit status:\n"
    "  0  every repaired copy was written\n"
    "  1  a repair or a write failed (the line says why)\n"
    "  2  the command line is wrong, an input cannot be read or has no accepted\n"
    "     ending, or outputs of a batch collide with its inputs or with each\n"
    "     other (then nothing is written)\n"
    "  3  the input is empty\n"
    "  4  the input is protected by a password\n"
    "  5  the input is an older binary Office file (.doc, .xls, .ppt) renamed\n"
    "  6  the input holds no entry of a package, before or after the salvage\n"
    "For 3 to 6 nothing is written. A batch ends with the highest status of\n"
    "its files.\n";

namespace {

// A positive count of jobs, in decimal and nothing else.
bool ParseJobCount(const std::string& text, unsigned* count) {
    // Six digits at most keep the value within 999999, so stoul cannot throw and the cast loses
    // nothing. The digit test is needed because stoul alone would take "4x" as 4 and accept a sign
    // or leading space. Leading zeros count towards the length: "000004" is 4, "0000004" is
    // refused.
    if (text.empty() || text.size() > 6 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    *count = unsigned(std::stoul(text));
    // "0" passes the tests above and is refused here, after *count has been set to 0.
    return *count > 0;
}

// "in/deck.pptx/" names the file "deck.pptx" too.
std::string BaseName(const std::string& path) {
    // Trailing separators are cut first; otherwise nothing would follow the last one and the job's
    // output would name the folder itself.
    return std::string(platform::FileNameOf(platform::WithoutTrailingSeparators(path)));
}

}  // namespace

std::optional<CliOptions> ParseCommandLine(const std::vector<std::string>& args, std::string* err) {
    CliOptions options;
    if (args.empty()) {
        *err = "missing command";
        return std::nullopt;
    }
    // Only the first argument decides here; whatever follows it is ignored.
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        options.action = CliOptions::Action::kHelp;
        return options;
    }
    if (args[0] == "--version") {
        options.action = CliOptions::Action::kVersion;
        return options;
    }
    if (args[0] != "repair") {
        *err = "unknown command '" + args[0] + "'";
        return std::nullopt;
    }
    options.action = CliOptions::Action::kRepair;
    std::optional<std::string> outDir;
    std::vector<std::string> paths;
    bool endOfOptions = false;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The empty test must precede a[0]. A lone "-" counts as a path, and after "--" so does
        // everything else, even "-q".
        if (endOfOptions || a.empty() || a[0] != '-' || a == "-") {
            paths.push_back(a);
        } else if (a == "--") {
            endOfOptions = true;
        } else if (a == "--json") {
            options.json = true;
        } else if (a == "--report") {
            options.report = true;
        } else if (a == "-q" || a == "--quiet") {
            options.quiet = true;
        } else if (a == "--help" || a == "-h") {
            // Help ends the parse at once: later arguments are not checked and no jobs are filled
            // in.
            options.action = CliOptions::Action::kHelp;
            return options;
        } else if (a == "-j" || a == "--jobs" || a.rfind("-j", 0) == 0 ||
                   a.rfind("--jobs=", 0) == 0) {
            // Four spellings arrive here: "-j 4", "--jobs 4", "-j4" and "--jobs=4". Anything else
            // starting with "-j" does too, so "-json" fails as the count "son".
            const bool joined = a != "-j" && a != "--jobs";
            if (!joined && i + 1 >= args.size()) {
                *err = "option " + a + " needs a number of jobs";
                return std::nullopt;
            }
            // In "-j4" the second character is 'j', so 2 characters are cut; in "--jobs=4" it is
            // '-', so 7 are, sizeof less the terminating null. "--jobs=" leaves an empty count,
            // which ParseJobCount refuses.
            const std::string count =
                !joined ? args[++i] : a.substr(a[1] == 'j' ? 2 : sizeof "--jobs=" - 1);
            if (!ParseJobCount(count, &options.parallel)) {
                *err = "the number of jobs must be a whole number from 1 to 999999, not '" + count +
                       "'";
                return std::nullopt;
            }
        } else if (a == "-o" || a == "--output-dir") {
            if (i + 1 >= args.size()) {
                *err = "option " + a + " needs a folder";
                return std::nullopt;
            }
            // The next argument is taken even if it starts with a dash, and a repeated -o replaces
            // the earlier folder.
            outDir = args[++i];
        } else {
            *err = "unknown option '" + a + "'";
            return std::nullopt;
        }
    }
    if (outDir) {
        if (paths.empty()) {
            *err = "no input file";
            return std::nullopt;
        }
        for (const std::string& input : paths) {
            // With "out", "a/x.pptx" and "b/x.pptx" both become "out/x.pptx"; such a clash is not
            // noticed here but by BatchConflicts.
            options.jobs.push_back({input, *outDir + "/" + BaseName(input)});
        }
    } else {
        if (paths.size() != 2) {
            *err = paths.size() < 2 ? "need an input and an output file (or -o OUTDIR)"
                                    : "too many files: use -o OUTDIR to repair several";
            return std::nullopt;
        }
        // Order matters: the first path is the input, the second the output.
        options.jobs.push_back({paths[0], paths[1]});
    }
    return options;
}

}  // namespace mendora::cli
