// Archive.h -- the page archive: open a packed block of page files, look items up by path
//
// The page files are packed at build time into one block that is linked into the program
// (a GResource bundle made by glib-compile-resources from a folder of pages; see the CMake
// function engine_add_page_archive in engine/PageArchive.cmake). The program hands that block
// to OpenArchive and gets a handle back.
#pragma once

#include <cstddef>
#include <string_view>

namespace engine {

class Archive;  // opaque
using ArchiveHandle = Archive*;

struct ArchiveBytes {
    const void* data = nullptr;
    std::size_t length = 0;
};

// The archive block linked into this program. Each program links exactly one archive
// library (made with engine_add_page_archive), which defines this function. The bytes are
// static; they are never freed.
ArchiveBytes LinkedPageArchive();

// Opens the archive in `bytes`, which must stay valid until CloseArchive (the linked block
// always does). Returns nullptr when the block is not an archive. Never throws.
ArchiveHandle OpenArchive(const void* bytes, std::size_t length);

// Closes an archive; items fetched from it are no longer valid. nullptr is ignored.
void CloseArchive(ArchiveHandle archive);

// Looks an item up by its path inside the archive, for example "corvalen/res_pptx/index.html".
// Letter case is ignored ("Config.js" finds "config.js"), and so is one leading "/". On
// success points `item` at the item's bytes (owned by the archive, valid until it is closed)
// and returns true; returns false for a missing item, a folder, or a null archive.
bool GetArchiveItem(ArchiveHandle archive, std::string_view path, ArchiveBytes* item);

}  // namespace engine
