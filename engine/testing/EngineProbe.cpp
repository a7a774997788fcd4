// EngineProbe.cpp -- a bare page host: the test archive in the main window, a few methods
//
// Used by the end-to-end tests of the engine and by the benchmark. Methods:
//   Echo(x)      answers x as it arrived (same kind)
//   Text(x)      answers x's text conversion as a string
//   Add(a, b)    answers the integer sum of two integers
//   Nothing()    answers undefined
//   Closing(x)   appends x's text and a line end to $ENGINE_PROBE_RECORD, answers 1
#include <cstdio>
#include <cstdlib>

#include "engine/App.h"
#include "engine/Archive.h"
#include "engine/Window.h"

namespace {

bool Compute(const std::string& name, const std::vector<engine::Value>& args,
             engine::Value* result) {
    if (name == "Echo" && args.size() == 1) {
        *result = args[0];
    } else if (name == "Text" && args.size() == 1) {
        *result = engine::Value::MakeString(args[0].ToText());
    } else if (name == "Add" && args.size() == 2 && args[0].IsInteger() && args[1].IsInteger()) {
        *result = engine::Value::MakeInteger(args[0].integer() + args[1].integer());
    } else if (name == "Nothing" && args.empty()) {
        *result = engine::Value();
    } else if (name == "Closing" && args.size() == 1) {
        if (const char* record = std::getenv("ENGINE_PROBE_RECORD")) {
            if (FILE* file = std::fopen(record, "a")) {
                std::fprintf(file, "%s\n", args[0].ToTextUtf8().c_str());
                std::fclose(file);
            }
        }
        *result = engine::Value::MakeInteger(1);
    } else {
        return false;
    }
    return true;
}

bool Answer(const std::string& name, const std::vector<engine::Value>& args,
            const engine::Window::ScriptAnswer& answer) {
    engine::Value result;
    if (!Compute(name, args, &result)) {
        return false;
    }
    answer(result);
    return true;
}

constexpr size_t kWidestCall = 2;  // Add

}  // namespace

int main() {
    if (!engine::Init()) {
        std::fprintf(stderr, "engine_probe: no display to show a window on\n");
        return 0;
    }
    engine::ArchiveBytes bytes = engine::LinkedPageArchive();
    engine::ArchiveHandle archive = engine::OpenArchive(bytes.data, bytes.length);
    engine::Window* window = engine::Window::CreateMain();
    if (!window) {
        return 1;
    }
    window->SetLoadDataHandler([archive](std::string_view address, engine::ArchiveBytes* item) {
        return engine::LoadFromArchive(archive, address, item);
    });
    window->SetScriptCallHandler(Answer, kWidestCall);
    const char* start = std::getenv("ENGINE_PROBE_START");
    window->Load(start ? start : "this://app/probe/index.html");
    window->Show();
    int code = engine::Run();
    engine::CloseArchive(archive);
    return code;
}
