// DefaultProgram.cpp -- open a file or an address with its default program (or log it in tests)
#include "DefaultProgram.h"

#include <cstdio>

#include "ScriptReply.h"
#include "engine/App.h"

namespace engine {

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
    const char* log = g_getenv("MENDORA_AUTOMATION_LOG");
    if (!AutomationEnabled() || !log || !*log) {
        return;
    }
    if (FILE* file = std::fopen(log, "a")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

bool OpenWithDefaultProgram(const std::string& target) {
    std::string address = AddressForTarget(target);
    if (address.empty()) {
        return false;
    }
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
