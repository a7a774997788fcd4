// Archive.cpp -- the page archive on a GResource bundle, with lookup that ignores letter case
#include "engine/Archive.h"

#include <gio/gio.h>

#include <map>
#include <string>

namespace engine {

// GResource looks names up exactly, so the archive keeps its own index from the lower-cased
// path to the stored one, built once when the archive is opened.
class Archive {
public:
    // Takes over the caller's reference to both objects, which the destructor gives back. The
    // index is built here once, so later lookups never walk the bundle again.
    Archive(GBytes* bytes, GResource* resource) : bytes_(bytes), resource_(resource) { Index("/"); }
    ~Archive() {
        for (auto& [path, item] : items_) {
            // A slot is null when its fetch failed, and g_bytes_unref must not be given null.
            if (item) {
                g_bytes_unref(item);
            }
        }
        g_resource_unref(resource_);
        g_bytes_unref(bytes_);
    }

    // Expects the path in the form Index stores: lower-cased, with a leading "/". The result is
    // borrowed; the archive keeps the reference.
    GBytes* Item(const std::string& lowerPath) {
        auto found = storedPaths_.find(lowerPath);
        if (found == storedPaths_.end()) {
            return nullptr;
        }
        // operator[] makes a null slot on the first request, and the reference lets the fetch fill
        // it. A failed fetch leaves it null, so the next request tries again.
        GBytes*& item = items_[found->second];
        if (!item) {
            item = g_resource_lookup_data(resource_, found->second.c_str(),
                                          G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
        }
        return item;
    }

private:
    void Index(const std::string& folder) {
        gchar** children = g_resource_enumerate_children(resource_, folder.c_str(),
                                                         G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
        if (!children) {
            return;
        }
        for (gchar** child = children; *child; ++child) {
            std::string path = folder + *child;
            // GResource ends folder names with "/", so "/" plus "probe/" is walked as "/probe/".
            // Only files enter the index.
            if (path.back() == '/') {
                Index(path);
            } else {
                gchar* lower = g_utf8_strdown(path.c_str(), -1);
                // emplace keeps the first entry: of two stored paths that differ only in case, the
                // later one cannot be reached.
                storedPaths_.emplace(lower, path);
                g_free(lower);
            }
        }
        g_strfreev(children);
    }

    GBytes* bytes_;
    GResource* resource_;
    std::map<std::string, std::string> storedPaths_;  // lower-cased -> stored
    std::map<std::string, GBytes*> items_;            // fetched items, kept until close
};

// The block is wrapped, not copied, so it must stay in place and unchanged until CloseArchive.
ArchiveHandle OpenArchive(const void* bytes, std::size_t length) {
    if (!bytes || length == 0) {
        return nullptr;
    }
    GBytes* block = g_bytes_new_static(bytes, length);
    GResource* resource = g_resource_new_from_data(block, nullptr);
    if (!resource) {
        g_bytes_unref(block);
        return nullptr;
    }
    return new Archive(block, resource);
}

void CloseArchive(ArchiveHandle archive) {
    delete archive;
}

bool GetArchiveItem(ArchiveHandle archive, std::string_view path, ArchiveBytes* item) {
    if (!archive) {
        return false;
    }
    std::string wanted(path);
    // Adds a slash only where none leads: "probe/a.css" becomes "/probe/a.css", while
    // "//probe/a.css" stays as it is and misses. An empty path becomes "/", a folder, and misses
    // too.
    if (wanted.empty() || wanted.front() != '/') {
        wanted.insert(0, "/");
    }
    gchar* lower = g_utf8_strdown(wanted.c_str(), -1);
    GBytes* found = archive->Item(lower);
    g_free(lower);
    if (!found) {
        return false;
    }
    gsize size = 0;
    // The data still belongs to the archive and must not be used after CloseArchive. On failure
    // the item is left untouched.
    item->data = g_bytes_get_data(found, &size);
    item->length = size;
    return true;
}

}  // namespace engine
