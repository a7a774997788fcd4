// LineEndings.h -- undo the damage of a transfer that turned every line feed into CR LF
//
// A package sent as text (an FTP transfer in ASCII mode, a mail gateway)
// comes out with each 0A byte of the file, data and headers alike, written as
// 0D 0A. Every offset past the first such byte moves, so the central
// directory is not where the end record says, and most entries fail. The
// conversion is undone exactly by writing each 0D 0A back as 0A: the writer's
// own 0D 0A became 0D 0D 0A, and comes back as 0D 0A.
#pragma once

#include <cstdint>
#include <optional>

namespace plexarc {

// Whether the file at `fd` looks converted: no 0A without a 0D before it, at
// least a few 0D 0A pairs, and a "PK\3\4" at its start. Reads the file once.
bool LooksConvertedToCrlf(int fd, uint64_t size);

// Writes the file at `fd` with every 0D 0A as 0A to `outFd`, from its start.
// The restored size; nullopt when a read or a write failed.
std::optional<uint64_t> UndoCrlf(int fd, uint64_t size, int outFd);

}  // namespace plexarc
