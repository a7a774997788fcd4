// RawDeflateSource.cpp -- a proven deflate stream, read from the source package
#include "RawDeflateSource.h"

#include <algorithm>
#include <memory>

#include "ReadOnlySource.h"
#include "platform/Files.h"

namespace plexarc {
namespace {

// Serves a byte range of an open file to libzip through a callback source and reports it as
// already deflated. libzip drives it through Call: OPEN rewinds, READ advances position, STAT
// answers from the carried entry, and FREE deletes the state. RawDeflateSource allocates that
// state and hands it to the source once one exists. The descriptor is only borrowed: neither CLOSE
// nor FREE closes it.
struct RawStream {
    int fd = -1;
    CarriedEntry carried;
    uint64_t position = 0;  // bytes of the stream handed over
    zip_error_t error;
};

zip_int64_t Read(RawStream* self, void* data, zip_uint64_t length) {
    // Stops at the stream's end: with raw.length 100, position 90 and a 64-byte buffer, want is
    // 10. At position 100 it is 0, and a read of 0 tells libzip the stream is over.
    const uint64_t want = std::min<uint64_t>(length, self->carried.raw.length - self->position);
    const size_t got = platform::ReadAt(self->fd, data, size_t(want),
                                        int64_t(self->carried.raw.offset + self->position));
    if (got != want) {
        // The source was checked unchanged before packing began; a read that
        // fails now must fail the archive, not cut an entry short.
        zip_error_set(&self->error, ZIP_ER_READ, EIO);
        return -1;
    }
    self->position += got;
    return zip_int64_t(got);
}

zip_int64_t Stat(RawStream* self, void* data, zip_uint64_t length) {
    zip_stat_t* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &self->error);
    if (st == nullptr) {
        return -1;
    }
    zip_stat_init(st);
    // libzip heeds only the fields whose bit is set in valid, so a field filled below needs its
    // bit here.
    st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC |
                ZIP_STAT_ENCRYPTION_METHOD;
    st->size = self->carried.size;
    st->comp_size = self->carried.raw.length;
    st->comp_method = ZIP_CM_DEFLATE;
    st->crc = self->carried.crc;
    st->encryption_method = ZIP_EM_NONE;
    return sizeof(zip_stat_t);
}

zip_int64_t Call(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    RawStream* self = static_cast<RawStream*>(state);
    switch (command) {
        case ZIP_SOURCE_OPEN:
            self->position = 0;
            return 0;
        case ZIP_SOURCE_READ:
            return Read(self, data, length);
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_STAT:
            return Stat(self, data, length);
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&self->error, data, length);
        case ZIP_SOURCE_FREE:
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

zip_source_t* RawDeflateSource(zip_t* archive, int sourceFd, const CarriedEntry& carried) {
    auto state = std::make_unique<RawStream>();
    state->fd = sourceFd;
    state->carried = carried;
    zip_error_init(&state->error);
    // state keeps ownership during the call, so on null the struct is freed on return; its
    // zip_error_t has no destructor and is finished by hand.
    zip_source_t* source = zip_source_function(archive, Call, state.get());
    if (source == nullptr) {
        zip_error_fini(&state->error);
        return nullptr;
    }
    state.release();  // the source owns it now
    return source;
}

}  // namespace plexarc
