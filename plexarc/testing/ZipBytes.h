// ZipBytes.h -- assemble small ZIP packages byte by byte (test support)
//
//   ZipBytes zip;
//   zip.File("a.xml", "<a/>");                        // deflated, sizes in header
//   zip.File("b.bin", data).Stored().WithDescriptor(); // streamed, sizes after data
//   zip.File("c.png", data).Stored().Zip64();          // sizes in a ZIP64 field
//   zip.Raw("junk");                                   // arbitrary bytes in between
//   std::string bytes = zip.Bytes();                   // central directory + end record
//   std::string cut = zip.Bytes(ZipBytes::kNoDirectory);
#pragma once

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plexarc::testing {

// Builds ZIP packages in memory, so that a test can choose the header fields, sizes and stored
// bytes of an entry. Calls on a ZipBytes only queue items and adjust the newest one; the encoding
// happens in Bytes, which walks the queue once and fills two strings side by side, the local
// entries and the central directory. The Put functions write integers low byte first into either
// string, while Deflate and Crc supply the data and its checksum. A modifier therefore has to
// follow the File or Folder call it is meant for.
inline std::string Deflate(const std::string& data, int level = 6) {
    z_stream zs{};
    deflateInit2(&zs, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&zs, uLong(data.size())) + 16, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// `data` deflated with `flush` (Z_BLOCK: a block ends there, the dictionary
// kept; Z_FULL_FLUSH: the dictionary starts afresh) at each input offset of
// `cuts`, as writers that flush now and then make it.
inline std::string DeflateFlushedAt(const std::string& data, const std::vector<size_t>& cuts,
                                    int flush) {
    z_stream zs{};
    // Negative window bits give raw deflate without a zlib header or trailer, the form a ZIP entry
    // holds.
    deflateInit2(&zs, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // Each flush may add bytes that deflateBound does not count, hence 64 more for each piece.
    std::string out(deflateBound(&zs, uLong(data.size())) + 64 * (cuts.size() + 1), '\0');
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    size_t from = 0;
    for (size_t i = 0; i <= cuts.size(); ++i) {
        // Offsets must ascend and stay within the data, or the unsigned `to - from` wraps. Cuts
        // {100, 250} on 400 bytes give pieces of 100, 150 and 150 bytes, the last one ending the
        // stream with Z_FINISH.
        const size_t to = i < cuts.size() ? cuts[i] : data.size();
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + from));
        zs.avail_in = uInt(to - from);
        deflate(&zs, i < cuts.size() ? flush : Z_FINISH);
        from = to;
    }
    // next_out is set once before the loop, so total_out covers the output of all the pieces
    // together.
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

inline uint32_t Crc(const std::string& data) {
    return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size())));
}

inline void PutLe16(std::string& out, uint32_t v) {
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}
// Low half first: 0x04034b50 comes out as 50 4B 03 04, the "PK" signature of a local header.
inline void PutLe32(std::string& out, uint32_t v) {
    PutLe16(out, v & 0xFFFF);
    PutLe16(out, v >> 16);
}
inline void PutLe64(std::string& out, uint64_t v) {
    PutLe32(out, uint32_t(v));
    PutLe32(out, uint32_t(v >> 32));
}

// A ZIP64 extended information field (header ID 1) holding these 8-byte values.
inline std::string Zip64Extra(std::initializer_list<uint64_t> values) {
    std::string out;
    PutLe16(out, 0x0001);
    // The length counts the values only, not the 4 bytes of ID and length: two values give 16, in
    // a field of 20 bytes.
    PutLe16(out, uint32_t(8 * values.size()));
    for (const uint64_t v : values) {
        PutLe64(out, v);
    }
    return out;
}

class ZipBytes {
public:
    static constexpr bool kNoDirectory = false;

    struct Item {
        bool raw = false;
        std::string name;
        std::string content;  // the file's contents (or the raw bytes)
        uint16_t method = 8;
        uint16_t flags = 0;
        bool descriptor = false;
        bool descriptorSignature = true;
        bool descriptorWide = false;  // 8-byte sizes in the descriptor
        bool zip64 = false;           // sizes 0xFFFFFFFF, the real ones in a ZIP64 field
        std::string extra;
        std::optional<uint32_t> compressedSize, uncompressedSize;  // header overrides
        std::optional<std::string> data;                           // stored bytes override
        bool badCrc = false;                                       // header CRC off by one bit
    };

    ZipBytes& File(std::string name, std::string content) {
        Item item;
        item.name = std::move(name);
        item.content = std::move(content);
        items_.push_back(std::move(item));
        return *this;
    }
    // The name is written as given, so the caller supplies the trailing slash that marks a folder
    // in a ZIP.
    ZipBytes& Folder(std::string name) { return File(std::move(name), "").Stored(); }
    ZipBytes& Raw(std::string bytes) {
        Item item;
        item.raw = true;
        item.content = std::move(bytes);
        items_.push_back(std::move(item));
        return *this;
    }
    // The comma operator does the assignment first and then yields *this, which keeps the call
    // chainable.
    ZipBytes& Stored() { return Last().method = 0, *this; }
    ZipBytes& Method(uint16_t method) { return Last().method = method, *this; }
    ZipBytes& Flags(uint16_t flags) { return Last().flags = flags, *this; }
    ZipBytes& Extra(std::string extra) { return Last().extra = std::move(extra), *this; }
    ZipBytes& WithDescriptor(bool signature = true, bool wideSizes = false) {
        Last().descriptor = true;
        Last().descriptorSignature = signature;
        // An entry already marked by Zip64 keeps its 8-byte sizes here, so the two calls may come
        // in either order.
        Last().descriptorWide = wideSizes || Last().zip64;
        return *this;
    }
    // As writers that force ZIP64 write an entry: both sizes 0xFFFFFFFF in the
    // local and central headers, the real ones in a ZIP64 field (zeros in the
    // local header of a streamed entry, whose descriptor then has 8-byte sizes).
    ZipBytes& Zip64() {
        Last().zip64 = true;
        Last().descriptorWide = true;
        return *this;
    }
    // Changes the local header alone: the descriptor and the central directory still give the real
    // sizes. On a Zip64 entry the 0xFFFFFFFF markers replace these values.
    ZipBytes& DeclareSizes(uint32_t compressed, uint32_t uncompressed) {
        Last().compressedSize = compressed;
        Last().uncompressedSize = uncompressed;
        return *this;
    }
    // Replaces the bytes written for the entry, while the CRC and the uncompressed size still come
    // from the content given to File.
    ZipBytes& Data(std::string bytes) { return Last().data = std::move(bytes), *this; }
    ZipBytes& BadCrc() { return Last().badCrc = true, *this; }

    std::string Bytes(bool withDirectory = true) const {
        std::string out;
        std::string directory;
        uint16_t count = 0;
        for (const Item& item : items_) {
            if (item.raw) {
                out += item.content;
                continue;
            }
            // Taken before the header is written, so raw bytes queued earlier count towards the
            // offset the directory records.
            const uint32_t offset = uint32_t(out.size());
            // Only method 8 is compressed here; with any other method number the content goes out
            // unchanged unless Data supplied the bytes.
            const std::string data =
                item.data ? *item.data : (item.method == 8 ? Deflate(item.content) : item.content);
            // A flipped lowest bit goes wherever this CRC is written: local header or descriptor,
            // and the central directory.
            const uint32_t crc = Crc(item.content) ^ (item.badCrc ? 1 : 0);
            // Bit 3 tells a reader that the CRC and sizes follow the data.
            const uint16_t flags = item.flags | (item.descriptor ? 0x0008 : 0);
            uint32_t csize =
                item.compressedSize.value_or(item.descriptor ? 0 : uint32_t(data.size()));
            uint32_t usize =
                item.uncompressedSize.value_or(item.descriptor ? 0 : uint32_t(item.content.size()));
            std::string extra = item.extra;
            if (item.zip64) {
                // The ZIP64 field puts the uncompressed size first, the reverse of the header's
                // order. It goes ahead of any extra bytes the caller set.
                extra = Zip64Extra({item.descriptor ? 0 : item.content.size(),
                                    item.descriptor ? 0 : data.size()}) +
                        extra;
                csize = usize = 0xFFFFFFFF;
            }
            PutLe32(out, 0x04034b50);
            PutLe16(out, item.zip64 ? 45 : 20);
            PutLe16(out, flags);
            PutLe16(out, item.method);
            PutLe16(out, 0x6000);  // 12:00
            PutLe16(out, 0x5A21);  // 2025-01-01
            PutLe32(out, item.descriptor ? 0 : crc);
            PutLe32(out, csize);
            PutLe32(out, usize);
            PutLe16(out, uint16_t(item.name.size()));
            PutLe16(out, uint16_t(extra.size()));
            out += item.name;
            out += extra;
            out += data;
            if (item.descriptor) {
                if (item.descriptorSignature) {
                    PutLe32(out, 0x08074b50);
                }
                PutLe32(out, crc);
                // With its signature the descriptor takes 24 bytes when wide and 16 when not.
                if (item.descriptorWide) {
                    PutLe64(out, data.size());
                    PutLe64(out, item.content.size());
                } else {
                    PutLe32(out, uint32_t(data.size()));
                    PutLe32(out, uint32_t(item.content.size()));
                }
            }
            // Real sizes even for a streamed entry, since they are known by now. Bytes set through
            // Extra stay in the local header only.
            const std::string centralExtra =
                item.zip64 ? Zip64Extra({item.content.size(), data.size()}) : std::string();
            PutLe32(directory, 0x02014b50);
            PutLe16(directory, 20);
            PutLe16(directory, 20);
            PutLe16(directory, flags);
            PutLe16(directory, item.method);
            PutLe16(directory, 0x6000);
            PutLe16(directory, 0x5A21);
            PutLe32(directory, crc);
            PutLe32(directory, item.zip64 ? 0xFFFFFFFF : uint32_t(data.size()));
            PutLe32(directory, item.zip64 ? 0xFFFFFFFF : uint32_t(item.content.size()));
            PutLe16(directory, uint16_t(item.name.size()));
            PutLe16(directory, uint16_t(centralExtra.size()));
            PutLe16(directory, 0);
            PutLe16(directory, 0);
            PutLe16(directory, 0);
            PutLe32(directory, 0);
            PutLe32(directory, offset);
            directory += item.name;
            directory += centralExtra;
            ++count;
        }
        // Without the directory the package ends after its last item, as a file cut short would.
        if (!withDirectory) {
            return out;
        }
        const uint32_t directoryOffset = uint32_t(out.size());
        out += directory;
        PutLe32(out, 0x06054b50);
        PutLe16(out, 0);
        PutLe16(out, 0);
        // Raw items never reach the counter, so both totals match the directory's records.
        PutLe16(out, count);
        PutLe16(out, count);
        PutLe32(out, uint32_t(directory.size()));
        PutLe32(out, directoryOffset);
        PutLe16(out, 0);
        return out;
    }

private:
    // Needs at least one queued item, as back() on an empty vector is undefined. After Raw,
    // modifiers have no effect, because Bytes copies only that item's content.
    Item& Last() { return items_.back(); }
    std::vector<Item> items_;
};

}  // namespace plexarc::testing
