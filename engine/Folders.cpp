// Folders.cpp -- the Documents folder, the output folder, and the existence tests
#include "Folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "ScriptReply.h"
#include "platform/Text.h"
#include "platform/UserFolders.h"

namespace engine {

// Works out folder paths and answers a page's questions about them. ProgramFolder reads where the
// running program lies, ProgramDataFolderFor derives the data folder from it, and the facilities
// at the end wrap these and the two stat tests for a page. For "/usr/bin" the part before the last
// slash is "/usr", giving "/usr/share/mendora/"; with no slash, "." takes its place.
std::string ProgramDataFolderFor(const std::string& programFolder) {
    const size_t slash = programFolder.find_last_of('/');
    const std::string prefix = slash == std::string::npos ? "." : programFolder.substr(0, slash);
    return prefix + "/share/mendora/";
}

bool IsRegularFile(const std::string& path) {
    struct stat info;
    // stat follows links, so a link to a file counts as a file, and a broken link fails the call
    // and gives false.
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsFolder(const std::string& path) {
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void DocumentsFolder(PageWindow&, JSCValue*, const std::shared_ptr<ScriptReply>& reply) {
    const gchar* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
    // GLib gives null when no Documents folder is set up; the home folder is offered instead.
    reply->ReturnString(documents ? documents : g_get_home_dir());
}

void OutputFolder(PageWindow&, JSCValue* params, const std::shared_ptr<ScriptReply>& reply) {
    // A name that is not plain gives "": the page then has no folder to offer.
    reply->ReturnString(platform::OutputFolderFor(g_getenv("XDG_DATA_HOME"), g_get_home_dir(),
                                                  StringField(params, "displayName")));
}

std::string ProgramFolder() {
    char program[PATH_MAX];
    // readlink adds no terminating null, so the returned length marks the end of the text.
    const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
    if (length <= 0) {
        return "";
    }
    return platform::FolderOf(std::string_view(program, size_t(length)));
}

void ProgramDataFolder(PageWindow&, JSCValue*, const std::shared_ptr<ScriptReply>& reply) {
    const std::string folder = ProgramFolder();
    // An empty folder is caught here, since ProgramDataFolderFor would turn it into
    // "./share/mendora/", relative to the current folder.
    reply->ReturnString(folder.empty() ? "" : ProgramDataFolderFor(folder));
}

void FileExists(PageWindow&, JSCValue* params, const std::shared_ptr<ScriptReply>& reply) {
    reply->ReturnBool(IsRegularFile(StringField(params, "path")));
}

void FolderExists(PageWindow&, JSCValue* params, const std::shared_ptr<ScriptReply>& reply) {
    reply->ReturnBool(IsFolder(StringField(params, "path")));
}

}  // namespace engine
