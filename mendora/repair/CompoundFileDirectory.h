// CompoundFileDirectory.h -- the stream names in an OLE compound file's directory, read safely
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mendora {

// True when `head` starts with the eight bytes that open every compound file.
bool HasCompoundFileSignature(std::string_view head);

// Reads the names of the streams listed in the directory of the compound file
// open at `fd` (`fileSize` bytes), in directory order, into `names`. The
// directory's sector chain is followed through the allocation table, never
// further than the file has sectors or `maxDirectorySectors`, so a chain that
// loops or leads outside the file ends the walk. False, with `why` set, when
// the header is not a compound file's or the chain breaks; `names` then holds
// what was read before the break.
bool ReadCompoundFileStreamNames(int fd, uint64_t fileSize, std::vector<std::u16string>* names,
                                 std::string* why, uint32_t maxDirectorySectors = 4096);

}  // namespace mendora
