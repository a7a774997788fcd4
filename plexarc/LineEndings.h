// LineEndings.h -- undo the damage of a transfer that rewrote the line endings of a whole package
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
#include <span>
#include <vector>

namespace plexarc {

// The conversion a package was restored from: every 0A written as 0D 0A
// (kToCrlf), or every 0D 0A written as 0A (kToLf).
enum class LineEndingConversion : uint8_t { kNone, kToCrlf, kToLf };

// Which conversion the file at `fd` looks like it went through, reading it
// once; both need a "PK\3\4" at its start. kToCrlf: no 0A without a 0D
// before it, and at least one 0D 0A pair. kToLf: at least one 0A, and almost
// no 0D 0A pair left (a writer's 0D 0D 0A comes out as one).
LineEndingConversion LooksConverted(int fd, uint64_t size);

// Writes the file at `fd` with every 0D 0A as 0A to `outFd`, from its start.
// The restored size; nullopt when a read or a write failed.
std::optional<uint64_t> UndoCrlf(int fd, uint64_t size, int outFd);

// The package in `in` with its lost 0D bytes put back where each entry's CRC
// proves them (CarriageReturns.h) and where each directory record's fields
// match the entry it names. nullopt when its layout cannot be followed (a
// header cut or out of place, a record that lost more than one 0D): the caller
// then salvages the file as it is. An entry whose placement is not found
// gets its 0D bytes back at its first 0A bytes, so that everything after it
// stands where its writer put it; its CRC then tells the salvage it is
// damaged.
std::optional<std::vector<unsigned char>> PutBackCarriageReturns(std::span<const unsigned char> in);

}  // namespace plexarc
