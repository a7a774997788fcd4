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

// $XDG_DATA_HOME (when set and absolute) else $HOME/.local/share, then "/" + displayName + "/".
std::string OutputFolderFor(const char* dataHome, const std::string& home,
                            const std::string& displayName);

// The folder of data installed with the program: "<prefix>/share/mendora/" for a program in
// "<prefix>/bin/", from the program file's own folder (`programFolder`, no trailing "/").
std::string ProgramDataFolderFor(const std::string& programFolder);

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
