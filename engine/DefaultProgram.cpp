// DefaultProgram.cpp -- open a file or an address with its default program (or log it in tests)
#include "DefaultProgram.h"

#include <cstdio>

#include "Folders.h"
#include "ScriptReply.h"
#include "TestHooks.h"
#include "engine/App.h"

namespace engine {

// Decides whether a page's target may be opened and passes it to the desktop. OpenExternal takes
// the target from the message, AddressForTarget turns it into an address, IsOpenableAddress
// applies the rules with the help folders and the save dialog's record, and only then is it
// launched or, under automation, logged.
std::string AddressForTarget(const std::string& target) {
    if (!target.empty() && target.front() == '/') {
        gchar* uri = g_filename_to_uri(target.c_str(), nullptr, nullptr);
        std::string address = uri ? uri : "";
        g_free(uri);
        return address;
    }
    gchar* scheme = g_uri_parse_scheme(target.c_str());
    bool isAddress = scheme != nullptr;
    g_free(scheme);
    return isAddress ? target : std::string();
}

void AppendAutomationLog(const std::string& line) {
    const char* log = AutomationLogFile();
    if (!AutomationEnabled() || !log || !*log) {
        return;
    }
    // Opened and closed for each line, so a test can read the line as soon as the call returns.
    if (FILE* file = std::fopen(log, "a")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

namespace {

bool HasScheme(const std::string& address, const char* scheme) {
    gchar* found = g_uri_parse_scheme(address.c_str());
    const bool same = found != nullptr && g_ascii_strcasecmp(found, scheme) == 0;
    g_free(found);
    return same;
}

}  // namespace

bool IsOpenableAddress(const std::string& address, const std::vector<std::string>& helpFolders,
                       const std::function<bool(const std::string& path)>& chosen) {
    for (const char* scheme : {"http", "https", "mailto"}) {
        if (HasScheme(address, scheme)) {
            return true;
        }
    }
    if (!HasScheme(address, "file")) {
        return false;
    }
    // Only the fragment is cut, so "index.html#powerpoint" still leads to the help page; without a
    // "#" the whole address is kept.
    const std::string withoutFragment = address.substr(0, address.find('#'));
    gchar* raw = g_filename_from_uri(withoutFragment.c_str(), nullptr, nullptr);
    if (raw == nullptr) {
        return false;
    }
    const std::string path = raw;
    g_free(raw);
    for (const std::string& folder : helpFolders) {
        // The decoded path must equal the help page's path as text, so one that goes through ".."
        // does not match.
        if (!folder.empty() && path == folder + "help/index.html") {
            return true;
        }
    }
    // A fragment or query on a saved file names nothing the user chose.
    return withoutFragment == address && address.find('?') == std::string::npos && chosen(path);
}

std::vector<std::string> HelpFolders() {
    const std::string userData = g_get_user_data_dir();
    return {ProgramDataFolderFor(ProgramFolder()), userData + "/mendora/",
            "/usr/local/share/mendora/", "/usr/share/mendora/"};
}

bool OpenWithDefaultProgram(const std::string& target) {
    std::string address = AddressForTarget(target);
    if (address.empty() || !IsOpenableAddress(address, HelpFolders(), WasChosenInSaveDialog)) {
        return false;
    }
    // Comes after the rules, so tests see the same refusals as a real run and the log holds only
    // accepted addresses.
    if (AutomationEnabled()) {
        AppendAutomationLog("open " + address);
        return true;
    }
    return g_app_info_launch_default_for_uri(address.c_str(), nullptr, nullptr);
}

void OpenExternal(PageWindow&, JSCValue* params, const std::shared_ptr<ScriptReply>& reply) {
    reply->ReturnBool(OpenWithDefaultProgram(StringField(params, "target")));
}

}  // namespace engine
