// Folders.h -- the folders and existence tests a page asks for
//
// Internal to the engine.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

namespace engine {

class PageWindow;
class ScriptReply;

// The folder of data installed with the program: "<prefix>/share/mendora/" for a program in
// "<prefix>/bin/", from the program file's own folder (`programFolder`, no trailing "/").
std::string ProgramDataFolderFor(const std::string& programFolder);

// The folder of the running program file (no trailing "/"); empty when it cannot be told.
std::string ProgramFolder();

// True for a regular file / a folder at `path` (links followed); false for an empty path.
bool IsRegularFile(const std::string& path);
bool IsFolder(const std::string& path);

void DocumentsFolder(PageWindow& window, JSCValue* params,
                     const std::shared_ptr<ScriptReply>& reply);
void OutputFolder(PageWindow& window, JSCValue* params, const std::shared_ptr<ScriptReply>& reply);
void ProgramDataFolder(PageWindow& window, JSCValue* params,
                       const std::shared_ptr<ScriptReply>& reply);
void FileExists(PageWindow& window, JSCValue* params, const std::shared_ptr<ScriptReply>& reply);
void FolderExists(PageWindow& window, JSCValue* params, const std::shared_ptr<ScriptReply>& reply);

}  // namespace engine
