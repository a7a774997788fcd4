// InputRefusal.cpp -- what an input is that the repair cannot take, and the status it ends with
#include "InputRefusal.h"

#include "ClassifyInput.h"
#include "ExitStatus.h"

namespace mendora::cli {
namespace {

struct KindStatus {
    InputKind kind;
    int exitStatus;
};

// A kind without a row here is accepted, so a new kind that the repair cannot take needs one.
constexpr KindStatus kRefused[] = {
    {InputKind::kUnreadable, exit_status::kRefused},
    {InputKind::kEmpty, exit_status::kEmpty},
    {InputKind::kEncryptedPackage, exit_status::kEncrypted},
    {InputKind::kOleCompoundFile, exit_status::kOlderBinary},
    {InputKind::kNoEntries, exit_status::kNoEntries},
};

InputRefusal Refusal(const std::string& input, InputKind kind, int exitStatus) {
    return {exitStatus, input + ": " + DescribeInputKind(kind)};
}

}  // namespace

// Nullopt means that no row matched and the repair may go ahead.
std::optional<InputRefusal> RefuseByContent(const std::string& input) {
    const InputKind kind = ClassifyInput(input);
    for (const KindStatus& row : kRefused) {
        if (row.kind == kind) {
            return Refusal(input, kind, row.exitStatus);
        }
    }
    return std::nullopt;
}

// Does not classify the input again: the caller already knows that the salvage came up empty.
// Message and status are the same as for an input refused up front for having no entries.
InputRefusal NoEntriesFound(const std::string& input) {
    return Refusal(input, InputKind::kNoEntries, exit_status::kNoEntries);
}

}  // namespace mendora::cli
