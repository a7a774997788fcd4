// PackageMap.h -- a package mapped into memory, its local headers, and in-memory inflate
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

// A read-only private mapping of a whole file; Size() is 0 when it cannot be mapped.
class PackageMap {
public:
    explicit PackageMap(const char* path);
    ~PackageMap();
    PackageMap(const PackageMap&) = delete;
    PackageMap& operator=(const PackageMap&) = delete;

    const unsigned char* Data() const { return data_; }
    size_t Size() const { return size_; }

private:
    const unsigned char* data_ = nullptr;
    size_t size_ = 0;
};

// Offsets of every "PK\3\4" in the mapping, in order; the sizes in the headers
// are not trusted to skip anything.
std::vector<size_t> FindLocalHeaders(const PackageMap& package);

// The entry name of the header at `offset` (empty when it runs past the end).
std::string_view EntryNameAt(const PackageMap& package, size_t offset);

// Raw-inflates the entry whose header is at `offset` (method 8 only; a zero or
// too large compressed size inflates until the stream ends) through `scratch`,
// appending the output to `out` unless it is null. Returns the bytes produced.
uint64_t InflateEntryAt(const PackageMap& package, size_t offset,
                        std::vector<unsigned char>& scratch, std::string* out);

}  // namespace bench
