// PageArchiveHolder.h -- the process's one page archive, closed when the process exits
#pragma once

#include "engine/Archive.h"

namespace mendora::shell {

class PageArchiveHolder {
public:
    // The holder, made on first use and destroyed at process exit, which closes the archive.
    static PageArchiveHolder& Instance();

    // Closes the archive held so far, then opens `bytes` and keeps the handle, also when the
    // block does not open: every page request then fails and the window shows nothing.
    void Open(engine::ArchiveBytes bytes);

    engine::ArchiveHandle Handle() const { return handle_; }

    PageArchiveHolder(const PageArchiveHolder&) = delete;
    PageArchiveHolder& operator=(const PageArchiveHolder&) = delete;

private:
    PageArchiveHolder() = default;
    ~PageArchiveHolder();

    engine::ArchiveHandle handle_ = nullptr;
};

}  // namespace mendora::shell
