// EntryName.cpp -- the containment rule and the folders on an entry's path
#include "EntryName.h"

namespace plexarc {

// Compares whole components with "..", so "..b" passes. Nothing is resolved: "a/.." is refused
// although it would stay inside.
bool IsContainedName(std::string_view name) {
    if (!name.empty() && (name.front() == '/' || name.front() == '\\')) {
        return false;
    }
    size_t start = 0;
    // With <=, a start equal to the size is still a valid, empty last component, as after "a/".
    // The last step sets start to size + 1, which ends the loop.
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) {
            end = name.size();
        }
        if (name.substr(start, end - start) == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

std::string WithForwardSlashes(std::string name) {
    for (char& c : name) {
        if (c == '\\') {
            c = '/';
        }
    }
    return name;
}

bool IsFolderEntryName(std::string_view name) {
    return !name.empty() && name.back() == '/';
}

std::vector<std::string_view> FoldersOnPath(std::string_view name) {
    std::vector<std::string_view> folders;
    size_t start = 0;
    // Only text that a slash closes is collected, so "a/b" gives "a" and "a/b/" gives both.
    for (size_t slash = name.find('/'); slash != std::string_view::npos;
         start = slash + 1, slash = name.find('/', start)) {
        const std::string_view component = name.substr(start, slash - start);
        if (!component.empty()) {
            folders.push_back(component);
        }
    }
    return folders;
}

}  // namespace plexarc
