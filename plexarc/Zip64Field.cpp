// Zip64Field.cpp -- read the ZIP64 extended information field of a local or central header
#include "Zip64Field.h"

#include <algorithm>

#include "LocalHeader.h"

namespace plexarc {
namespace {

uint64_t Le64(std::string_view bytes, size_t at) {
    return ReadLe64(reinterpret_cast<const unsigned char*>(bytes.data()) + at);
}

// The data of the first ZIP64 field in the block, cut to the bytes the block
// holds when its length claims more.
bool FindZip64Data(std::string_view extra, std::string_view* data) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(extra.data());
    for (size_t at = 0; at + 4 <= extra.size();) {
        const uint16_t id = ReadLe16(bytes + at);
        const size_t length = ReadLe16(bytes + at + 2);
        const size_t present = std::min(length, extra.size() - at - 4);
        if (id == kZip64FieldId) {
            *data = extra.substr(at + 4, present);
            return true;
        }
        at += 4 + length;
    }
    return false;
}

}  // namespace

bool ApplyZip64Field(std::string_view extra, HeaderKind kind, Zip64Values* values) {
    std::string_view data;
    if (!FindZip64Data(extra, &data)) {
        return false;
    }
    const bool uncompressed = values->uncompressedSize == kSaturated32;
    const bool compressed = values->compressedSize == kSaturated32;
    size_t at = 0;
    if (kind == HeaderKind::kLocal && compressed && !uncompressed && data.size() >= 16 &&
        Le64(data, 0) == values->uncompressedSize) {
        at = 8;  // both sizes, as APPNOTE asks of local headers
    }
    bool applied = false;
    const auto take = [&](bool saturated, uint64_t* value) {
        if (!saturated) {
            return;
        }
        if (at + 8 <= data.size()) {
            *value = Le64(data, at);
            applied = true;
        }
        at += 8;
    };
    take(uncompressed, &values->uncompressedSize);
    take(compressed, &values->compressedSize);
    if (kind == HeaderKind::kCentral) {
        take(values->localHeaderOffset == kSaturated32, &values->localHeaderOffset);
    }
    return applied;
}

}  // namespace plexarc
