// RecoveryLines.cpp -- the recovery report as text for people
#include "RecoveryLines.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <string_view>
#include <vector>

namespace mendora {
namespace {

// A part decoded again past its damage: kept before the gap, lost in it (the
// bytes it produced and those copied from them), proven after it. An XML
// part is mended to what stands before the gap and the complete elements
// after it that could be placed; a binary one keeps the tail with zeros for
// the lost bytes.
std::string PastGapDetail(const PartRecovery& part) {
    const uint64_t lost = part.declared - std::min(part.declared, part.kept + part.after);
    const std::string sizes = ": recovered past damage, " + std::to_string(part.kept) +
                              " bytes before the gap, " + std::to_string(lost) + " lost in it";
    if (part.fate == RecoveryFate::kClosed) {
        return sizes + ", " + std::to_string(part.after) + " recovered after it, " +
               (part.placed == 0 ? std::string("none placeable in the XML")
                                 : std::to_string(part.placed) + " of them placed in the XML");
    }
    return sizes + " (zeros), " + std::to_string(part.after) + " recovered after it";
}

// What the report adds after a part's name: the bytes kept of those declared
// for a cut part, the bytes decoded for a closed or damaged one.
std::string PartDetail(const PartRecovery& part) {
    std::string detail;
    const std::string kept = std::to_string(part.kept);
    const std::string of = part.declared != 0 ? " of " + std::to_string(part.declared) : "";
    if (part.noted && part.pastGap && part.fate != RecoveryFate::kLeftOut) {
        detail = PastGapDetail(part);
    } else if (part.noted && part.fate == RecoveryFate::kCut) {
        detail = ": " + kept + of + " bytes kept" +
                 (part.declared != 0 ? "" : ", the size of the rest unknown");
    } else if (part.noted &&
               (part.fate == RecoveryFate::kClosed || part.fate == RecoveryFate::kLeftOut)) {
        detail = ": " + kept + of + " bytes decoded";
    } else if (part.noted && part.fate == RecoveryFate::kDamaged) {
        detail = ": data failed its check";
    } else if (part.fate == RecoveryFate::kRepaired) {
        detail = ": one damaged byte found and undone, its writer's CRC-32 proves it";
    }
    if (!part.reason.empty()) {
        detail += (detail.empty() ? ": " : "; ") + part.reason;
    }
    if (part.referencesRemoved) {
        detail += "; references to lost parts removed";
    }
    return detail;
}

// The kinds a lost part is counted under, the first whose folder prefix
// matches; the last row takes everything else.
struct PartKind {
    std::string_view prefix;
    std::string_view one;   // the phrase for exactly one
    std::string_view many;  // the noun after a count
};
constexpr std::array kKinds{
    PartKind{"ppt/slides/", "1 slide", "slides"},
    PartKind{"ppt/slideLayouts/", "1 layout", "layouts"},
    PartKind{"ppt/slideMasters/", "1 slide master", "slide masters"},
    PartKind{"ppt/notesMasters/", "the notes master", "notes masters"},
    PartKind{"ppt/handoutMasters/", "the handout master", "handout masters"},
    PartKind{"ppt/notesSlides/", "1 page of notes", "pages of notes"},
    PartKind{"ppt/theme/", "1 theme", "themes"},
    PartKind{"ppt/charts/", "1 chart", "charts"},
    PartKind{"ppt/diagrams/", "1 part of a diagram", "parts of diagrams"},
    PartKind{"ppt/embeddings/", "1 embedded object", "embedded objects"},
    PartKind{"ppt/media/", "1 picture or media file", "pictures or media files"},
    PartKind{"", "1 other part", "other parts"},
};
constexpr std::string_view kSlidePrefix = "ppt/slides/";

bool IsLost(const PartRecovery& part) {
    return part.fate == RecoveryFate::kLeftOut || part.fate == RecoveryFate::kMissing;
}

bool IsInPart(const PartRecovery& part) {
    return part.fate == RecoveryFate::kCut || part.fate == RecoveryFate::kDamaged ||
           part.fate == RecoveryFate::kClosed;
}

// A slide itself, not its relationships part.
bool IsSlide(const PartRecovery& part) {
    return part.name.starts_with(kSlidePrefix) &&
           part.name.find('/', kSlidePrefix.size()) == std::string::npos;
}

size_t KindOf(const PartRecovery& part) {
    for (size_t i = 0; i + 1 < kKinds.size(); ++i) {
        if (part.name.starts_with(kKinds[i].prefix) &&
            part.name.find("/_rels/") == std::string::npos) {
            return i;
        }
    }
    return kKinds.size() - 1;
}

// "3 slides, 2 layouts and the notes master".
std::string LostList(const std::array<size_t, kKinds.size()>& lost) {
    std::vector<std::string> items;
    for (size_t i = 0; i < kKinds.size(); ++i) {
        if (lost[i] == 1) {
            items.emplace_back(kKinds[i].one);
        } else if (lost[i] > 1) {
            items.push_back(std::to_string(lost[i]) + " " + std::string(kKinds[i].many));
        }
    }
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) {
        text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
    }
    return text;
}

// What became of the parts, in one sentence.
std::string PartsSentence(const RecoveryReport& report) {
    std::array<size_t, kKinds.size()> lost{};
    size_t lostParts = 0, inPart = 0, slides = 0, slidesKept = 0;
    for (const PartRecovery& part : report.parts) {
        if (IsSlide(part)) {
            ++slides;
            slidesKept += IsLost(part) ? 0 : 1;
        }
        if (IsLost(part)) {
            ++lost[KindOf(part)];
            ++lostParts;
        }
        inPart += IsInPart(part) ? 1 : 0;
    }
    if (lostParts == 0) {
        if (inPart == 0) {
            return "Every part was recovered";
        }
        return "Every part was recovered, " + std::to_string(inPart) + " of them in part";
    }
    const std::string kept = slides != 0
                                 ? std::to_string(slidesKept) + " of " + std::to_string(slides) +
                                       (slides == 1 ? " slide recovered" : " slides recovered")
                                 : std::to_string(report.parts.size() - lostParts) + " of " +
                                       std::to_string(report.parts.size()) + " parts recovered";
    return kept + "; " + LostList(lost) + " could not be recovered";
}

}  // namespace

std::string RecoveryPartLine(const PartRecovery& part, const std::string& shownName) {
    char fate[16];
    std::snprintf(fate, sizeof fate, "  %-9s ", RecoveryFateName(part.fate));
    return fate + shownName + PartDetail(part);
}

std::string RecoveryPartDetail(const PartRecovery& part) {
    return PartDetail(part);
}

std::string RecoverySentence(const RecoveryReport& report) {
    std::string sentence = PartsSentence(report);
    if (report.restoredLineEndings) {
        sentence[0] = char(std::tolower(static_cast<unsigned char>(sentence[0])));
        sentence = "Restored from a line-ending conversion; " + sentence;
    }
    return sentence;
}

}  // namespace mendora
