// Crc32.h -- the one CRC-32 (ZIP, gzip, PNG polynomial) of the salvage and the packer
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// The CRC-32 of `data` continued from `crc` (0 to start). libdeflate's routine
// folds with carry-less multiplication where the processor has it, several
// times faster than zlib's on the same bytes, with the same results.
uint32_t Crc32(uint32_t crc, const void* data, size_t size);

}  // namespace platform
