// PageArchiveHolder.cpp -- open once at start-up, close at exit
#include "PageArchiveHolder.h"

namespace mendora::shell {

PageArchiveHolder& PageArchiveHolder::Instance() {
    static PageArchiveHolder holder;
    return holder;
}

void PageArchiveHolder::Open(engine::ArchiveBytes bytes) {
    engine::CloseArchive(handle_);
    handle_ = engine::OpenArchive(bytes.data, bytes.length);
}

PageArchiveHolder::~PageArchiveHolder() {
    engine::CloseArchive(handle_);
}

}  // namespace mendora::shell
