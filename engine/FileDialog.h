// FileDialog.h -- the open and save dialogs: GTK's native file chooser, or a test's answers
//
// Internal to the engine.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class PageWindow;
class ScriptReply;

struct FileFilter {
    std::string name;
    std::vector<std::string> patterns;
};

// "Name|*.a;*.b|Other|*.c" -> {{"Name", {"*.a", "*.b"}}, {"Other", {"*.c"}}}. A trailing
// name without patterns is dropped; empty patterns are skipped.
std::vector<FileFilter> ParseFilter(const std::string& filter);

// The pattern with every letter matching either case ("*.pptx" -> "*.[pP][pP][tT][xX]").
std::string CaseFreePattern(const std::string& pattern);

// `path` with "." + extension added when its file name has no dot; unchanged otherwise or
// when `extension` is empty.
std::string WithDefaultExtension(const std::string& path, const std::string& extension);

// Removes the first line of the file at `path` and returns it (without its line end);
// nullopt when the file cannot be read or is empty.
std::optional<std::string> TakeFirstLine(const std::string& path);

// The facility: options {mode, filter, defaultExtension, initialFolder, suggestedName,
// caption}; answers a file:// address or null.
void SelectFile(PageWindow& window, JSCValue* params, const std::shared_ptr<ScriptReply>& reply);

}  // namespace engine
