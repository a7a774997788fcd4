// CheckReportAgainstCopy.cpp -- hold the recovery report against what the packed copy really holds
#include <zip.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <memory>
#include <unordered_map>

#include "RecoveryReport.h"

namespace mendora {
namespace {

// Frees the handle through zip_discard, which drops it without writing, so checking the copy
// cannot change it. Each return from CopyEntries releases the archive this way.
struct ZipClose {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

// Eight lower-case digits with leading zeros, and the ninth byte for the terminator: 0x1A gives
// "0000001a".
std::string Hex(uint32_t crc) {
    char text[9];
    std::snprintf(text, sizeof text, "%08" PRIx32, crc);
    return text;
}

// The copy's file entries by their stored name (bytes as written), with
// their CRC-32; folder entries are no parts.
std::optional<std::unordered_map<std::string, uint32_t>> CopyEntries(const std::string& path) {
    int error = 0;
    const std::unique_ptr<zip_t, ZipClose> archive(zip_open(path.c_str(), ZIP_RDONLY, &error));
    if (archive == nullptr) {
        // No value means the copy could not be opened. An empty map is a different answer: it
        // opened but holds no usable file entry.
        return std::nullopt;
    }
    std::unordered_map<std::string, uint32_t> entries;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // ZIP_FL_ENC_RAW leaves the name unconverted, so it can match a part name byte for byte.
        // An entry without a known CRC is skipped, and a part of that name then counts as absent.
        if (zip_stat_index(archive.get(), zip_uint64_t(i), ZIP_FL_ENC_RAW, &st) != 0 ||
            st.name == nullptr || !(st.valid & ZIP_STAT_CRC)) {
            continue;
        }
        const std::string name = st.name;
        if (!name.empty() && name.back() != '/') {
            entries.emplace(name, st.crc);
        }
    }
    return entries;
}

// Every fate but these two claims that the part is in the copy.
bool BelongsInCopy(RecoveryFate fate) {
    return fate != RecoveryFate::kLeftOut && fate != RecoveryFate::kMissing;
}

}  // namespace

// Works in two passes: each reported part is matched with its entry, which is then taken out of
// the map, so the entries left over are those the report does not name. False leaves the report
// untouched.
bool CheckReportAgainstCopy(RecoveryReport* report, const std::string& copyPath) {
    auto entries = CopyEntries(copyPath);
    if (!entries) {
        return false;
    }
    for (PartRecovery& part : report->parts) {
        const auto found = entries->find(part.name);
        if (!BelongsInCopy(part.fate)) {
            if (found != entries->end()) {
                part.fate = RecoveryFate::kUnverified;
                part.reason = "in the copy, though the repair did not keep it";
            }
        } else if (found == entries->end()) {
            part.fate = RecoveryFate::kLeftOut;
            part.reason = "not in the repaired copy";
        } else if ((part.fate == RecoveryFate::kWhole || part.fate == RecoveryFate::kRepaired) &&
                   part.writerCrc && *part.writerCrc != found->second) {
            part.fate = RecoveryFate::kDamaged;
            part.reason = "in the copy with CRC " + Hex(found->second) + ", not its writer's " +
                          Hex(*part.writerCrc);
        } else if (part.fate == RecoveryFate::kWhole && !part.writerCrc && part.reason.empty() &&
                   !part.referencesRemoved) {
            // Whole by the salvage's word alone: a streamed entry whose
            // writer's CRC the damage took, its deflate stream ended.
            part.reason = "its writer's CRC is not known";
        }
        // Erased only here because the branches above still read the CRC through this iterator.
        if (found != entries->end()) {
            entries->erase(found);
        }
    }
    for (const auto& [name, crc] : *entries) {
        report->parts.push_back({.name = name, .fate = RecoveryFate::kUnverified});
        report->parts.back().reason = "in the copy, but no step of the repair names it";
    }
    // The leftovers come in the map's unspecified order; sorting by name makes the order of the
    // report independent of it.
    std::sort(report->parts.begin(), report->parts.end(),
              [](const PartRecovery& a, const PartRecovery& b) { return a.name < b.name; });
    return true;
}

RecoveryReport BuildCheckedRecoveryReport(const COfficeFile& file, const std::string& copyPath) {
    RecoveryReport report = BuildRecoveryReport(file);
    if (!CheckReportAgainstCopy(&report, copyPath)) {
        for (PartRecovery& part : report.parts) {
            // Parts left out or missing keep their fate, since it makes no claim about the copy's
            // content.
            if (BelongsInCopy(part.fate)) {
                part.fate = RecoveryFate::kUnverified;
                part.reason = "the repaired copy cannot be read";
            }
        }
    }
    return report;
}

}  // namespace mendora
