// MendContentParts.cpp -- mend the XML parts the damage broke, leave out what cannot be a part
#include "MendContentParts.h"

#include <fcntl.h>
#include <unistd.h>

#include "MendXmlFile.h"
#include "ParallelParts.h"
#include "PartIndex.h"
#include "SalvageNotes.h"
#include "StrictXml.h"
#include "platform/Files.h"
#include "platform/Utf16.h"

namespace mendora {
namespace {

bool IsBookkeepingName(const std::u16string& name) {
    return name == u"[Content_Types].xml" || name == u"_rels/.rels";
}

bool IsXmlPartName(const std::u16string& name) {
    const std::u16string lower = LowerAscii(name);
    return lower.ends_with(u".xml") || lower.ends_with(u".rels");
}

bool IsDamageOnly(const std::u16string& name, const SalvageNote& note) {
    if (note.state == SalvageNote::kNameCut) {
        return true;
    }
    const bool noData =
        note.state == SalvageNote::kCrc || (note.state == SalvageNote::kCut && note.kept == 0);
    return noData && CannotBePartName(name);
}

// The zeros after the decoded bytes are the salvage's, not the part's.
void DropPadding(const std::string& path, const SalvageNote& note) {
    if (note.state != SalvageNote::kCut || note.kept >= note.declared) {
        return;
    }
    // Best effort: should it fail, MendXmlPart still ends a UTF-8 part at its
    // first NUL.
    const platform::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.IsOpen() && ::ftruncate(fd.Get(), off_t(note.kept)) == 0) {
        return;
    }
}

}  // namespace

bool CannotBePartName(const std::u16string& name) {
    for (size_t i = 0; i < name.size(); ++i) {
        const char16_t c = name[i];
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
            return true;
        }
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < name.size() && name[i + 1] >= 0xDC00 &&
            name[i + 1] <= 0xDFFF) {
            ++i;  // a pair: a character beyond the BMP, written as valid UTF-8
            continue;
        }
        if (c >= 0xD800 && c <= 0xDFFF) {
            return true;
        }
    }
    return false;
}

namespace {

// What the step does to one file; run for many files at once.
enum class Fate { kKept, kMended, kLeftOut };

struct FileFate {
    Fate fate = Fate::kKept;
    std::string reason;   // why it was left out
    uint64_t placed = 0;  // bytes past a gap kept in the mended part
};

FileFate MendOne(const std::string& path, const std::u16string& name, const SalvageNote* note) {
    if (note != nullptr && IsDamageOnly(name, *note)) {
        if (::unlink(path.c_str()) != 0) {
            return {};
        }
        return {Fate::kLeftOut, note->state == SalvageNote::kCrc
                                    ? "its data failed its check and no part can bear its name"
                                    : "nothing of it was decoded and no part can bear its name"};
    }
    if (!IsXmlPartName(name)) {
        return {};
    }
    if (note != nullptr) {
        DropPadding(path, *note);
    }
    // A prefix nobody declared is a writer's slip, not damage, and the mend
    // could keep nothing of such a part: it is left to the readers, as before.
    if (IsStrictXmlFile(path, nullptr, XmlNamespaces::kIgnored)) {
        return {};
    }
    // The mend holds the part in memory, a few times over: so many bytes are
    // in flight at once across the process, whatever the threads.
    const platform::UniqueFd fd = platform::OpenRegularFile(path);
    const auto size = fd.IsOpen() ? platform::FileSize(fd.Get()) : std::nullopt;
    const PartBytesInFlight hold(uint64_t(size.value_or(0)));
    const bool pastGap = note != nullptr && note->state == SalvageNote::kPastGap;
    const XmlPartOutcome mend =
        MendXmlFile(path, {}, pastGap ? std::optional<uint64_t>(note->kept) : std::nullopt);
    switch (mend.fate) {
        case XmlPartFate::kLeftOut:
            return {Fate::kLeftOut, mend.note};
        case XmlPartFate::kMended:
            return {Fate::kMended, {}, mend.placed};
        default:
            return {};
    }
}

}  // namespace

ContentPartsOutcome MendContentParts(COfficeFile& file) {
    ContentPartsOutcome outcome;
    const SalvageRecord& record = file.outcome.salvage;
    const std::string workDir = platform::Utf16ToUtf8(file.workDir);
    // Checking every XML part is the cost of this step: the parts are
    // checked on every processor at once, each by its own streaming parser.
    std::vector<FileFate> fates(file.partList.size());
    const auto failures = ForEachPart(file.partList.size(), [&](size_t i) {
        const std::u16string& name = file.partList[i];
        if (IsBookkeepingName(name)) {
            return;
        }
        fates[i] = MendOne(workDir + platform::Utf16ToUtf8(name), name, record.Find(name));
    });
    // A part whose step failed part way is in no known state: it goes.
    for (const PartJobFailure& failure : failures) {
        ::unlink((workDir + platform::Utf16ToUtf8(file.partList[failure.index])).c_str());
        fates[failure.index] = {Fate::kLeftOut, "the repair failed on it: " + failure.what};
    }
    std::vector<std::u16string> kept;
    kept.reserve(file.partList.size());
    for (size_t i = 0; i < fates.size(); ++i) {
        std::u16string& name = file.partList[i];
        if (fates[i].fate == Fate::kLeftOut) {
            outcome.leftOut.push_back({std::move(name), std::move(fates[i].reason)});
            continue;
        }
        if (fates[i].fate == Fate::kMended) {
            outcome.mended.push_back(name);
            if (fates[i].placed > 0) {
                outcome.placedPastGap[name] = fates[i].placed;
            }
        }
        kept.push_back(std::move(name));
    }
    file.partList = std::move(kept);
    return outcome;
}

}  // namespace mendora
