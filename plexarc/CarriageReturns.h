// CarriageReturns.h -- find where a transfer took out the CR of an entry's CR LF pairs
//
// A transfer that wrote every 0D 0A of a file as 0A (an FTP transfer in ASCII
// mode towards a system whose lines end in LF) leaves each entry's data short
// by the pairs it held. How many went is known from where the next header
// stands; which of the entry's 0A bytes lost their 0D is not. The writer's
// CRC-32 and size tell: a 0D put back in the wrong place breaks the stream
// soon after it, a 0D put back in the right place lets it decode on to the
// next missing one, and the whole entry must come out as its writer stored it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace plexarc {

struct EntryCheck {
    uint16_t method = 0;  // 0 stored, 8 deflated
    uint32_t crc = 0;
    uint64_t size = 0;  // uncompressed
};

// The positions in `data` (each of an 0A byte) before which a 0D goes back,
// `missing` of them, in order, such that the entry then decodes to exactly
// `check`; nullopt when no such placement is found within the work bound (a
// fixed multiple of the entry's size, bytes inflated, and some of what is
// left of `workLeft`, a slack shared by the entries of one package, which it
// takes from).
std::optional<std::vector<size_t>> PlaceCarriageReturns(std::span<const unsigned char> data,
                                                        size_t missing, const EntryCheck& check,
                                                        uint64_t* workLeft = nullptr);

// The slack a package's entries share, beyond what each may spend for its size.
uint64_t CarriageReturnSlack();

}  // namespace plexarc
