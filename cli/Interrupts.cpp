// Interrupts.cpp -- clean up after interrupted runs
#include "Interrupts.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "DeleteFolderContents.h"
#include "platform/Utf16.h"

namespace mendora::cli {
namespace {

constexpr char kPrefix[] = "cli-";

// Read by the signal handler, so a plain buffer written before the file exists.
char pendingOutput[4096];

void OnInterrupt(int signal) {
    if (pendingOutput[0] != '\0') {
        ::unlink(pendingOutput);  // async-signal-safe
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

}  // namespace

void SetPendingOutput(const std::string& path) {
    if (path.size() >= sizeof pendingOutput) {
        pendingOutput[0] = '\0';
        return;
    }
    std::memcpy(pendingOutput, path.c_str(), path.size() + 1);
}

void InstallInterruptHandlers() {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        ::signal(signal, OnInterrupt);
    }
}

std::string WorkspacePattern(const std::string& privateTemp) {
    return privateTemp + kPrefix + std::to_string(::getpid()) + "-XXXXXX";
}

void RemoveAbandonedWorkspaces(const std::string& privateTemp) {
    DIR* dir = ::opendir(privateTemp.c_str());
    if (dir == nullptr) {
        return;
    }
    std::vector<std::string> abandoned;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.rfind(kPrefix, 0) != 0) {
            continue;
        }
        const long pid = std::strtol(name.c_str() + sizeof kPrefix - 1, nullptr, 10);
        if (pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH) {
            abandoned.push_back(privateTemp + name);
        }
    }
    ::closedir(dir);
    for (const std::string& path : abandoned) {
        DeleteFolderContents(platform::Utf8ToUtf16(path + "/"));
        ::rmdir(path.c_str());
    }
}

}  // namespace mendora::cli
