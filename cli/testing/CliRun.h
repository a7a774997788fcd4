// CliRun.h -- run the built mendora-cli in a scratch folder, and a small package to feed it (test
// support)
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/FolderList.h"
#include "plexarc/testing/ZipBytes.h"

namespace mendora::cli::testing {

struct CliRun {
    int status;  // the exit status, or 128 + the signal that ended the run
    std::string out, err;
};

// How the child is started. By default standard output and standard error go
// to files "stdout" and "stderr" in the scratch folder.
struct CliLaunch {
    std::string stdoutPath;  // another file or device for standard output
    int stderrFd = -1;       // an open descriptor (a terminal, say) for standard error
    rlim_t fileSizeLimit = RLIM_INFINITY;
};

inline pid_t StartCli(const std::vector<std::string>& args, const std::string& scratch,
                      const CliLaunch& launch = {}) {
    std::vector<char*> argv{const_cast<char*>(MENDORA_CLI)};
    for (const auto& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    const std::string outPath = launch.stdoutPath.empty() ? scratch + "/stdout" : launch.stdoutPath;
    const std::string errPath = scratch + "/stderr";
    const pid_t pid = ::fork();
    if (pid == 0) {  // only async-signal-safe calls until exec
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = launch.stderrFd >= 0
                            ? launch.stderrFd
                            : ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const struct rlimit limit { launch.fileSizeLimit, launch.fileSizeLimit };
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 ||
            ::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            ::_exit(127);
        }
        ::execv(MENDORA_CLI, argv.data());
        ::_exit(127);
    }
    return pid;
}

inline CliRun WaitCli(pid_t pid, const std::string& scratch) {
    int status = 0;
    CliRun run{-1, "", ""};
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid) {
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    run.out = platform::ReadWholeFile(scratch + "/stdout").value_or("");
    run.err = platform::ReadWholeFile(scratch + "/stderr").value_or("");
    return run;
}

inline CliRun RunCli(const std::vector<std::string>& args, const std::string& scratch,
                     const CliLaunch& launch = {}) {
    return WaitCli(StartCli(args, scratch, launch), scratch);
}

// What a shell command prints, its errors with it (the reports' strict
// parsing is left to python3).
inline std::string CommandOutput(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen((command + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) {
            out.append(buffer, n);
        }
        ::pclose(p);
    }
    return out;
}

inline const std::string kTypes =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/ppt/presentation.xml" ContentType="application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml"/></Types>)";
inline const std::string kRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="ppt/presentation.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" Target="docProps/core.xml"/></Relationships>)";

// A small presentation-shaped package; each fixture damages it one way.
inline plexarc::testing::ZipBytes Presentation(const std::string& types, const std::string& rels,
                                               bool descriptors = false, bool withCore = true) {
    plexarc::testing::ZipBytes zip;
    if (descriptors) {
        zip.File("[Content_Types].xml", types).WithDescriptor();
        zip.File("_rels/.rels", rels).WithDescriptor();
        zip.File("ppt/presentation.xml", "<p:presentation/>").WithDescriptor();
        zip.File("ppt/media/image1.png", "\x89PNG\r\n\x1a\n-pixels-").Stored().WithDescriptor();
        zip.File("docProps/core.xml", "<cp:coreProperties/>").WithDescriptor();
        return zip;
    }
    if (!types.empty()) {
        zip.File("[Content_Types].xml", types);
    }
    if (!rels.empty()) {
        zip.File("_rels/.rels", rels);
    }
    zip.File("ppt/presentation.xml", "<p:presentation/>");
    zip.File("ppt/slides/slide1.xml", std::string(3000, ' ') + "<p:sld/>");
    zip.File("ppt/media/image1.png", "\x89PNG\r\n\x1a\n-pixels-").Stored();
    if (withCore) {
        zip.File("docProps/core.xml", "<cp:coreProperties/>");
    }
    return zip;
}

// The names in a folder, without "." and "..", sorted.
inline std::vector<std::string> FolderNames(const std::string& folder) {
    return platform::ListFolder(folder).value_or(std::vector<std::string>{});
}

}  // namespace mendora::cli::testing
