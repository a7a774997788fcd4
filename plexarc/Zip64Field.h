// Zip64Field.h -- the 8-byte sizes and offset of the ZIP64 extended information field
#pragma once

#include <cstdint>
#include <string_view>

namespace plexarc {

constexpr uint16_t kZip64FieldId = 0x0001;
constexpr uint32_t kSaturated32 = 0xFFFFFFFF;  // "the value is in the ZIP64 field"

// The values a header gives as 32-bit fields, widened. A field saturated at
// 0xFFFFFFFF stands for an 8-byte value in the ZIP64 extended information
// field of the header's extra block (APPNOTE 4.5.3).
struct Zip64Values {
    uint64_t uncompressedSize = 0;
    uint64_t compressedSize = 0;
    uint64_t localHeaderOffset = 0;  // central headers only
};

enum class HeaderKind { kLocal, kCentral };

// Replaces each saturated value of `values` with its 8-byte value from the
// ZIP64 field in `extra` (the header's whole extra block), in the order APPNOTE
// fixes: uncompressed size, compressed size, then (central headers) the local
// header's offset, each present only when its 32-bit field is saturated. A
// local header should carry both sizes whenever it carries the field, and most
// writers do so; when only its compressed size is saturated, a field of 16
// bytes or more whose first value repeats the uncompressed size is read that
// way. Values the field does not hold whole (a short or malformed field, one
// that claims more bytes than the block has) stay as they were; nothing past
// `extra` is read. Returns true when at least one value came from the field.
bool ApplyZip64Field(std::string_view extra, HeaderKind kind, Zip64Values* values);

}  // namespace plexarc
