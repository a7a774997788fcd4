// ResultRecord.cpp -- write and read back the record a job's process sends
#include "ResultRecord.h"

#include <cstdint>
#include <cstring>

namespace mendora::cli {
namespace {

// Turns a repair's result into one flat run of bytes and back. EncodeResult writes a four-byte
// magic, then fixed-width numbers and length-prefixed texts with no tags or padding between them,
// so the order of its Put calls is the format. DecodeResult takes the fields in that same order
// through a Reader, which uses up the bytes from the front. A field added on one side needs its
// twin on the other, and one added to a part's record also changes kPartFixedBytes.
constexpr char kMagic[4] = {'M', 'R', 'R', '5'};

// A part's record without its name's and reason's bytes: the name's length,
// fate, noted, kept, declared, references removed, the reason's length, past
// a gap, the bytes after it, those placed.
constexpr size_t kPartFixedBytes = 8 + 1 + 1 + 8 + 8 + 1 + 8 + 1 + 8 + 8;

// Callers name T, which fixes the width in the record whatever type the field has; a bool put as
// uint8_t becomes 0 or 1.
template <typename T>
void Put(std::string* out, T value) {
    out->append(reinterpret_cast<const char*>(&value), sizeof value);
}

// The length in front marks the end, so NULs and line breaks need no escaping: "note" takes 8 + 4
// = 12 bytes.
void PutText(std::string* out, const std::string& text) {
    Put<uint64_t>(out, text.size());
    out->append(text);
}

// Reads from the front of the bytes left; every length is checked against them.
class Reader {
public:
    explicit Reader(std::string_view bytes) : left_(bytes) {}

    // T comes from the pointer here, so the variable must be as wide as the type that Put wrote.
    // The bytes may lie at any alignment, hence memcpy and not a cast.
    template <typename T>
    bool Get(T* value) {
        if (left_.size() < sizeof *value) {
            return false;
        }
        std::memcpy(value, left_.data(), sizeof *value);
        left_.remove_prefix(sizeof *value);
        return true;
    }

    bool GetText(std::string* text) {
        uint64_t size = 0;
        // The length is compared with what is left, not added to a position, so even the largest
        // uint64_t cannot wrap around. A refused text has already used up its length: after a
        // false, the Reader is of no more use.
        if (!Get(&size) || size > left_.size()) {
            return false;
        }
        text->assign(left_.substr(0, size));
        left_.remove_prefix(size);
        return true;
    }

    bool GetFate(PartFate* fate) {
        uint8_t value = 0;
        // The byte is checked before it becomes a PartFate. A fate numbered above kFailed would be
        // refused here.
        if (!Get(&value) || value > uint8_t(PartFate::kFailed)) {
            return false;
        }
        *fate = PartFate(value);
        return true;
    }

    // A part's fixed fields take 52 bytes, so with 104 bytes left a count of 2 passes and 3 is
    // refused before the resize. On a later failure *report stays half filled; DecodeResult then
    // drops it.
    bool GetRecovery(RecoveryReport* report) {
        uint64_t count = 0;
        uint8_t restored = 0;
        // Each part takes at least its fixed fields: a count beyond what is
        // left is a broken record, not a reason to reserve memory.
        if (!Get(&restored) || restored > 1 || !Get(&count) ||
            count > left_.size() / kPartFixedBytes) {
            return false;
        }
        report->restoredLineEndings = restored != 0;
        report->parts.resize(size_t(count));
        for (PartRecovery& part : report->parts) {
            // Flags and fate are read as plain bytes and checked first, as a bool may only hold 0
            // or 1.
            uint8_t fate = 0, noted = 0, removed = 0, pastGap = 0;
            if (!GetText(&part.name) || !Get(&fate) || fate >= kRecoveryFates || !Get(&noted) ||
                noted > 1 || !Get(&part.kept) || !Get(&part.declared) || !Get(&removed) ||
                removed > 1 || !GetText(&part.reason) || !Get(&pastGap) || pastGap > 1 ||
                !Get(&part.after) || !Get(&part.placed)) {
                return false;
            }
            part.fate = RecoveryFate(fate);
            part.noted = noted != 0;
            part.referencesRemoved = removed != 0;
            part.pastGap = pastGap != 0;
        }
        return true;
    }

    bool AtEnd() const { return left_.empty(); }

private:
    std::string_view left_;
};

}  // namespace

std::string EncodeResult(const RepairResult& r) {
    std::string out(kMagic, sizeof kMagic);
    Put<uint8_t>(&out, r.ok);
    Put<int32_t>(&out, r.exitStatus);
    Put<uint64_t>(&out, r.entries);
    Put<uint8_t>(&out, uint8_t(r.contentTypes));
    Put<uint8_t>(&out, uint8_t(r.relationships));
    Put<uint64_t>(&out, r.bytesWritten);
    Put<double>(&out, r.seconds);
    PutText(&out, r.error);
    PutText(&out, r.diagnostics);
    Put<uint8_t>(&out, r.recovery.restoredLineEndings);
    Put<uint64_t>(&out, r.recovery.parts.size());
    for (const PartRecovery& part : r.recovery.parts) {
        PutText(&out, part.name);
        Put<uint8_t>(&out, uint8_t(part.fate));
        Put<uint8_t>(&out, part.noted);
        Put<uint64_t>(&out, part.kept);
        Put<uint64_t>(&out, part.declared);
        Put<uint8_t>(&out, part.referencesRemoved);
        PutText(&out, part.reason);
        Put<uint8_t>(&out, part.pastGap);
        Put<uint64_t>(&out, part.after);
        Put<uint64_t>(&out, part.placed);
    }
    return out;
}

bool DecodeResult(std::string_view bytes, RepairResult* result) {
    // substr cuts short input down to what there is, so fewer than four bytes compare unequal and
    // end here; the substr below would throw on them.
    if (bytes.substr(0, sizeof kMagic) != std::string_view(kMagic, sizeof kMagic)) {
        return false;
    }
    Reader in(bytes.substr(sizeof kMagic));
    RepairResult r = *result;
    uint8_t ok = 0;
    int32_t exitStatus = 0;
    uint64_t entries = 0;
    // The chain stops at the first field that fails, and AtEnd comes last to refuse bytes after
    // the record. It fills r, a copy of *result: that keeps the receiver's job, and a failure
    // leaves the caller's result alone.
    const bool read = in.Get(&ok) && ok <= 1 && in.Get(&exitStatus) && in.Get(&entries) &&
                      in.GetFate(&r.contentTypes) && in.GetFate(&r.relationships) &&
                      in.Get(&r.bytesWritten) && in.Get(&r.seconds) && in.GetText(&r.error) &&
                      in.GetText(&r.diagnostics) && in.GetRecovery(&r.recovery) && in.AtEnd();
    if (!read) {
        return false;
    }
    r.ok = ok != 0;
    r.exitStatus = exitStatus;
    r.entries = size_t(entries);
    *result = std::move(r);
    return true;
}

}  // namespace mendora::cli
