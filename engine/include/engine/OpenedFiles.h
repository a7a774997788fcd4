// OpenedFiles.h -- a second start of the program hands its file to the running one
//
// The running instance listens on an abstract Unix socket whose name the
// program picks (one per user and output folder); a second start with a file
// connects, writes the path and closes. Only connections from the same user
// are read (the peer's credentials are checked), and a path is at most 4 KiB.
#pragma once

#include <functional>
#include <string>

namespace engine {

// Starts listening on `name` (without the leading NUL); each path handed over
// reaches `handler` on the user-interface thread. False when the name is in use
// or the socket cannot be made.
bool ListenForOpenedFiles(const std::string& name, std::function<void(const std::string&)> handler);

// Hands `path` to the program listening on `name`. True when it was sent;
// false when nothing listens there.
bool HandOverOpenedFile(const std::string& name, const std::string& path);

}  // namespace engine
