// UnsizedSource.cpp -- wrap a file source and hide its size from libzip
#include "UnsizedSource.h"

#include <memory>

#include "ReadOnlySource.h"

namespace plexarc {
namespace {

// Wraps a libzip file source in a callback source that forwards open, read, close and stat, but
// withholds the sizes and the CRC. The factory builds the state, and libzip then drives it through
// one callback that gets the state pointer with each command. An error may lie in the wrapper or
// in the file source, so the error command picks between the two. The free command ends the state.
struct Unsized {
    zip_source_t* file = nullptr;
    zip_error_t error;
};

zip_int64_t Call(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    Unsized* self = static_cast<Unsized*>(state);
    switch (command) {
        case ZIP_SOURCE_OPEN:
            return zip_source_open(self->file) < 0 ? -1 : 0;
        case ZIP_SOURCE_READ:
            return zip_source_read(self->file, data, length);
        case ZIP_SOURCE_CLOSE:
            return zip_source_close(self->file) < 0 ? -1 : 0;
        case ZIP_SOURCE_STAT: {
            zip_stat_t* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &self->error);
            if (st == nullptr || zip_source_stat(self->file, st) < 0) {
                return -1;
            }
            // The numbers stay in the struct; clearing their valid bits is what makes them count
            // as unknown. Other bits pass through.
            st->valid &= ~zip_uint64_t(ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC);
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            // The wrapper's own error comes first; when it is unset, the failure arose in the file
            // source.
            return zip_error_to_data(zip_error_code_zip(&self->error) != ZIP_ER_OK
                                         ? &self->error
                                         : zip_source_error(self->file),
                                     data, length);
        case ZIP_SOURCE_FREE:
            zip_source_free(self->file);
            zip_error_fini(&self->error);
            delete self;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return ReadOnlyCommands();
        default:
            return Unsupported(&self->error);
    }
}

}  // namespace

zip_source_t* UnsizedFileSource(zip_t* archive, const std::string& path) {
    auto state = std::make_unique<Unsized>();
    zip_error_init(&state->error);
    state->file = zip_source_file(archive, path.c_str(), 0, 0);
    zip_source_t* source =
        state->file != nullptr ? zip_source_function(archive, Call, state.get()) : nullptr;
    if (source == nullptr) {
        // Without a function source no free command will come, so the file source is released here
        // and the unique_ptr deletes the state.
        zip_source_free(state->file);  // accepts null
        zip_error_fini(&state->error);
        return nullptr;
    }
    state.release();  // the source owns it now, and frees it with the file source
    return source;
}

}  // namespace plexarc
