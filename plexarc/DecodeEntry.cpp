// DecodeEntry.cpp -- the decoders for each kind of entry, and the verdict on what they gave
#include "DecodeEntry.h"

#include <algorithm>

#include "DamagedEntry.h"

namespace plexarc {
namespace {

struct Writer {
    std::optional<uint32_t> crc;
    std::optional<uint64_t> size;
};

Writer FromDescriptor(const std::optional<DataDescriptor>& descriptor) {
    return descriptor ? Writer{descriptor->crc32, descriptor->uncompressedSize} : Writer{};
}

Writer FromDirectory(const CentralEntry* listed) {
    return listed != nullptr ? Writer{listed->crc32, listed->uncompressedSize} : Writer{};
}

// Every byte the writer gave, and the writer's CRC: whole. Fewer, or data
// that ran out: cut. Else the bytes are not the writer's.
EntryState Verdict(const OutputSink& sink, const Writer& writer, bool dataEnded) {
    if (!dataEnded || (writer.size && sink.Written() < *writer.size)) {
        return EntryState::kCut;
    }
    if (!writer.crc || !writer.size) {
        return EntryState::kWhole;
    }
    return sink.Written() == *writer.size && sink.Crc() == *writer.crc ? EntryState::kWhole
                                                                       : EntryState::kCrc;
}

Decoded Outcome(const OutputSink& sink, const Writer& writer, EntryState state) {
    return {.written = sink.Written(),
            .declared = writer.size.value_or(sink.Written()),
            .crc = writer.crc,
            .state = state,
            .writeError = sink.WriteError()};
}

// Whether the local header's CRC is its writer's: not the 0 of a writer that
// set bit 3 and gave the CRC after the data.
bool HeaderHoldsCrc(const LocalHeader& h) {
    return (h.flags & kFlagDataDescriptor) == 0 || h.crc32 != 0;
}

// Sizes in the local header. A writer that set bit 3 anyway may have left the
// CRC 0 there and given it in a descriptor after the data.
Decoded DecodeSized(const DecodeContext& c, const LocalEntry& entry, const CentralEntry* listed,
                    int fd) {
    const LocalHeader& h = entry.header;
    const uint64_t dataOffset = DataOffset(entry);
    OutputSink sink(fd, h.uncompressedSize, c.budget);
    std::optional<RawDeflate> raw;
    if (h.compressionMethod == kMethodDeflated) {
        // An entry that proves sound is inflated in one call; any other is
        // streamed, keeping what decodes before its damage.
        raw = HeaderHoldsCrc(h) ? InflateWhole(c.sourceFd, dataOffset,
                                               {h.compressedSize, h.uncompressedSize, h.crc32},
                                               c.sourceSize, sink)
                                : std::nullopt;
        if (!raw) {
            InflateRange(c.sourceFd, dataOffset, h.compressedSize, c.sourceSize, sink);
        }
    } else if (h.compressionMethod == kMethodStored) {
        CopyRange(c.sourceFd, dataOffset, std::min(h.compressedSize, h.uncompressedSize),
                  c.sourceSize, sink);
    }
    // Any other method decodes nothing; the file is all padding.
    Writer writer{h.crc32, h.uncompressedSize};
    if (!HeaderHoldsCrc(h) && dataOffset <= c.sourceSize &&
        h.compressedSize <= c.sourceSize - dataOffset) {
        writer.crc = FromDescriptor(DescriptorAt(c.sourceFd, dataOffset + h.compressedSize,
                                                 h.compressedSize, sink.Written(), c.sourceSize))
                         .crc.value_or(FromDirectory(listed).crc.value_or(0));
    }
    Decoded decoded = Outcome(sink, writer, Verdict(sink, writer, true));
    if (decoded.state == EntryState::kWhole) {
        decoded.raw = raw;
    } else if (h.compressionMethod == kMethodDeflated && decoded.writeError == 0) {
        RecoverDamagedEntry(c, dataOffset, h.compressedSize, fd, &decoded);
    }
    return decoded;
}

Decoded DecodeStreamed(const DecodeContext& c, const LocalEntry& entry, uint64_t nextRecord,
                       const CentralEntry* listed, int fd) {
    const LocalHeader& h = entry.header;
    const uint64_t dataOffset = DataOffset(entry);
    OutputSink sink(fd, OutputSink::kUnlimited, c.budget);
    Writer writer;
    bool dataEnded = false;
    if (h.compressionMethod == kMethodDeflated) {
        const InflateResult r =
            InflateRange(c.sourceFd, dataOffset, UINT64_MAX, c.sourceSize, sink);
        dataEnded = r.streamEnded;
        if (dataEnded) {
            writer = FromDescriptor(DescriptorAt(c.sourceFd, dataOffset + r.inputUsed, r.inputUsed,
                                                 sink.Written(), c.sourceSize));
        }
    } else if (h.compressionMethod == kMethodStored) {
        const StoredSpan span =
            FindStoredSpan(c.sourceFd, dataOffset, nextRecord, c.sourceSize, c.allowance);
        CopyRange(c.sourceFd, dataOffset, span.length, c.sourceSize, sink);
        writer = FromDescriptor(span.descriptor);
    }
    if (!writer.crc && h.compressionMethod != kMethodStored) {  // the span tried it already
        writer =
            FromDescriptor(DescriptorEndingAt(c.sourceFd, dataOffset, nextRecord, c.sourceSize));
    }
    if (!writer.crc) {
        writer = FromDirectory(listed);
    }
    // Stored bytes that merely run up to the next record prove nothing: only a
    // writer's CRC can say they are whole. Other methods decode nothing.
    if (h.compressionMethod == kMethodStored) {
        dataEnded = writer.crc.has_value();
    }
    Decoded decoded = Outcome(sink, writer, Verdict(sink, writer, dataEnded));
    // The damaged data's length is the directory's word: the descriptor that
    // would give it comes after the damage.
    if (h.compressionMethod == kMethodDeflated && decoded.state != EntryState::kWhole &&
        decoded.writeError == 0 && listed != nullptr && writer.size) {
        RecoverDamagedEntry(c, dataOffset, listed->compressedSize, fd, &decoded);
    }
    return decoded;
}

}  // namespace

Decoded DecodeEntry(const DecodeContext& context, const LocalEntry& entry, uint64_t nextRecord,
                    const CentralEntry* listed, int fd) {
    if (SizesInDescriptor(entry.header)) {
        return DecodeStreamed(context, entry, nextRecord, listed, fd);
    }
    return DecodeSized(context, entry, listed, fd);
}

Decoded DeclaredOf(const LocalEntry& entry, const CentralEntry* listed) {
    const LocalHeader& h = entry.header;
    if (!SizesInDescriptor(h)) {
        return {.declared = h.uncompressedSize, .crc = h.crc32};
    }
    const Writer writer = FromDirectory(listed);
    return {.declared = writer.size.value_or(0), .crc = writer.crc};
}

}  // namespace plexarc
