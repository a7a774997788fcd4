// MendXmlFile.cpp -- check one salvaged XML part on disk and mend it, or take it out
#include "MendXmlFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "XmlAcrossGap.h"
#include "XmlWellFormed.h"
#include "platform/Files.h"

namespace mendora {

namespace {

uint64_t SizeOf(const std::string& path) {
    const platform::UniqueFd fd = platform::OpenRegularFile(path);
    const auto size = fd.IsOpen() ? platform::FileSize(fd.Get()) : std::nullopt;
    return size ? uint64_t(*size) : 0;
}

XmlPartOutcome Failed(XmlPartOutcome outcome, const std::string& what) {
    const int error = errno;
    outcome.fate = XmlPartFate::kFailed;
    outcome.note = what + ": " + std::strerror(error);
    return outcome;
}

XmlPartOutcome LeaveOut(XmlPartOutcome outcome, const std::string& path) {
    outcome.fate = XmlPartFate::kLeftOut;
    if (::unlink(path.c_str()) != 0) {
        return Failed(outcome, "cannot remove " + path);
    }
    return outcome;
}

}  // namespace

XmlPartOutcome MendXmlFile(const std::string& path, const MendLimits& limits,
                           std::optional<uint64_t> beforeGap) {
    XmlPartOutcome outcome;
    // The salvage writes no links; one planted here is not read through (it
    // could carry a file from outside into the package), only removed.
    if (!platform::IsRegularFile(path)) {
        outcome.note = "not a regular file";
        return LeaveOut(outcome, path);
    }
    outcome.bytesBefore = SizeOf(path);
    std::string why;
    if (IsWellFormedXmlFile(path, &why, {.maxBytes = limits.maxInputBytes})) {
        return outcome;
    }
    if (outcome.bytesBefore > limits.maxInputBytes) {
        outcome.fate = XmlPartFate::kTooLarge;
        outcome.note = why;
        return outcome;
    }
    const std::optional<std::string> bytes = platform::ReadWholeFile(path);
    if (!bytes) {
        return Failed(outcome, "cannot read " + path);
    }
    std::string mended;
    size_t readable = 0;
    const std::optional<GapJoin> join =
        beforeGap ? JoinAcrossGap(*bytes, size_t(*beforeGap)) : std::nullopt;
    bool ok = join && MendXmlPart(join->text, &mended, &outcome.note, limits, &readable);
    if (ok) {
        outcome.placed = join->placed;
    } else {
        // Without a join, what stands before the gap (the first zero ends the text).
        ok = MendXmlPart(*bytes, &mended, &outcome.note, limits, &readable);
    }
    outcome.bytesRead = readable;
    if (!ok) {
        return LeaveOut(outcome, path);
    }
    // Replaced, not written through: a link planted at the path stays outside.
    ::unlink(path.c_str());
    if (!platform::WriteWholeFile(path, mended)) {
        return Failed(outcome, "cannot write " + path);
    }
    outcome.fate = XmlPartFate::kMended;
    outcome.bytesAfter = mended.size();
    return outcome;
}

}  // namespace mendora
