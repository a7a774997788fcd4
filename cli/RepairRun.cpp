// RepairRun.cpp -- repair one package from the command line
#include "RepairRun.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <sstream>

#include "CreateOfficeFile.h"
#include "Diagnostics.h"
#include "ExitStatus.h"
#include "InputRefusal.h"
#include "LostMainPart.h"
#include "OutputTarget.h"
#include "RunWorkspace.h"
#include "StagedOutput.h"
#include "TestGate.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/Utf16.h"
#include "plexarc/plexarc.h"

namespace mendora::cli {
namespace {

using platform::Utf8ToUtf16;

std::string Errno() {
    return std::strerror(errno);
}

// The packer says only that it failed; the system call that failed left its
// reason in errno (no space, the file size limit, an I/O error).
std::string PackFailure(int error) {
    return error != 0 ? std::strerror(error) : "the packer could not create the package";
}

// decompress() fails with one of these when writing into the workspace ran
// out of room; the input itself was opened a moment before.
bool WorkspaceRanOut(int error) {
    for (const int e : {ENOSPC, EDQUOT, EFBIG, EIO, EROFS, EMFILE, ENFILE, ENOMEM}) {
        if (error == e) {
            return true;
        }
    }
    return false;
}

// The repairer's own word on a bookkeeping part. False, with the reason
// added to *error, when the part had to be written and was not (or was never
// looked at).
bool TakeReport(const PartReport& report, const char* name, PartFate* fate, std::string* error) {
    switch (report.outcome) {
        case PartOutcome::kKept:
            *fate = PartFate::kKept;
            return true;
        case PartOutcome::kMended:
            *fate = PartFate::kMended;
            return true;
        case PartOutcome::kRebuilt:
            *fate = PartFate::kRebuilt;
            return true;
        case PartOutcome::kFailed:
        case PartOutcome::kUnchecked:
            break;
    }
    *fate = PartFate::kFailed;
    *error += (error->empty() ? "" : "; ") + std::string(name) + " could not be written: " +
              (report.error.empty() ? "the repair did not check it" : report.error);
    return false;
}

// Checks that need no work and write nothing: the input can be read, has an
// accepted ending, holds something the salvage can take, and is not the output.
bool CheckJob(const RepairJob& job, RepairResult* result) {
    struct stat in {};
    const char* problem = nullptr;
    std::string reason;
    if (::stat(job.input.c_str(), &in) != 0) {
        reason = Errno();
    } else if (S_ISDIR(in.st_mode)) {
        problem = "is a folder";
    } else if (!S_ISREG(in.st_mode)) {
        problem = "is not a regular file";
    } else if (!platform::OpenRegularFile(job.input).IsOpen()) {
        reason = Errno();
    }
    if (problem != nullptr || !reason.empty()) {
        result->error = job.input + ": " + (problem != nullptr ? problem : reason.c_str());
        result->exitStatus = exit_status::kRefused;
        return false;
    }
    if (FindPackageForm(Utf8ToUtf16(job.input)) == nullptr) {
        result->error = job.input + ": unsupported file type (accepted endings, in any letter " +
                        "case: " + AcceptedExtensions() + ")";
        result->exitStatus = exit_status::kRefused;
        return false;
    }
    if (const auto refusal = RefuseByContent(job.input)) {
        result->error = refusal->message;
        result->exitStatus = refusal->exitStatus;
        return false;
    }
    struct stat out {};
    if (::stat(job.output.c_str(), &out) == 0 && out.st_dev == in.st_dev &&
        out.st_ino == in.st_ino) {
        result->error = job.output + ": is the input; choose another output";
        result->exitStatus = exit_status::kFailed;
        return false;
    }
    return true;
}

uint64_t WorkspaceBytes(const COfficeFile& file, size_t* files) {
    uint64_t total = 0;
    *files = 0;
    const std::string root = platform::Utf16ToUtf8(file.workDir);
    for (const std::u16string& name : file.partList) {
        struct stat st {};
        if (::lstat((root + platform::Utf16ToUtf8(name)).c_str(), &st) == 0 &&
            S_ISREG(st.st_mode)) {
            total += uint64_t(st.st_size);
            ++*files;
        }
    }
    return total;
}

// Packs the workspace into the staging folder and renames the copy into place.
bool PackInto(COfficeFile& file, StagedOutput& staged, const RepairJob& job, RepairResult* result) {
    file.outputPath = staged.PackagePath();
    errno = 0;
    const bool packed = icompress(file.outputPath.c_str());
    const int packError = errno;
    if (!packed || !platform::IsRegularFile(staged.PackagePath())) {
        result->error = "cannot write " + job.output + ": " + PackFailure(packError);
        return false;
    }
    return staged.Commit(&result->error);
}

void Repair(const RepairJob& job, Progress& progress, RunWorkspace& workspace,
            RepairResult* result) {
    if (!CheckJob(job, result)) {
        return;
    }
    result->exitStatus = exit_status::kFailed;
    const auto target = ResolveOutput(job.output, &result->error);
    if (!target) {
        return;
    }
    SweepStagedLeftovers(platform::FolderOf(target->path));
    if (!workspace.IsCreated() && !workspace.Create(&result->error)) {
        return;
    }
    workspace.RemoveOnInterrupt();
    StagedOutput staged;
    if (!staged.Create(target->path, &result->error)) {
        return;
    }
    PassTestGate(job.input);
    struct stat in {};
    ::stat(job.input.c_str(), &in);
    progress.Phase("salvaging",
                   2 * uint64_t(in.st_size));  // the scan and the extraction each read it
    errno = 0;
    const auto file = CreateOfficeFile(Utf8ToUtf16(job.input), Utf8ToUtf16(workspace.Path()));
    if (file == nullptr) {
        const int error = errno;
        if (WorkspaceRanOut(error)) {
            result->error = job.input + ": cannot salvage into " + workspace.Path() + ": " +
                            std::strerror(error);
            return;
        }
        result->error = job.input + ": cannot be read";
        result->exitStatus = exit_status::kRefused;
        return;
    }
    file->ScanFolder(file->workDir, u"");
    const uint64_t salvagedBytes = WorkspaceBytes(*file, &result->entries);
    if (result->entries == 0) {
        const InputRefusal refusal = NoEntriesFound(job.input);
        result->error = refusal.message;
        result->exitStatus = refusal.exitStatus;
        return;
    }
    progress.Phase("repairing", 0);
    std::ostringstream diagnostics;
    SetDiagnosticStream(&diagnostics);
    file->RepairPackage();
    SetDiagnosticStream(nullptr);
    result->diagnostics = diagnostics.str();
    result->recovery = BuildRecoveryReport(*file);
    std::string failure;
    const bool relationshipsWritten =
        TakeReport(file->relationshipsReport, "_rels/.rels", &result->relationships, &failure);
    const bool contentTypesWritten = TakeReport(file->contentTypesReport, "[Content_Types].xml",
                                                &result->contentTypes, &failure);
    if (!relationshipsWritten || !contentTypesWritten) {
        // Nothing is packed: a package without its bookkeeping does not open.
        result->error = job.input + ": " + failure;
        return;
    }
    if (ReportLostMainPart(*file, result)) {
        return;
    }
    progress.Phase("packing", salvagedBytes);
    if (!PackInto(*file, staged, job, result)) {
        return;
    }
    // What the report calls whole, the copy must hold with its writer's CRC.
    result->recovery = BuildCheckedRecoveryReport(*file, target->path);
    struct stat out {};
    result->bytesWritten = ::stat(target->path.c_str(), &out) == 0 ? uint64_t(out.st_size) : 0;
    result->ok = true;
    result->exitStatus = exit_status::kWritten;
}

}  // namespace

const char* FateName(PartFate fate) {
    switch (fate) {
        case PartFate::kKept:
            return "kept";
        case PartFate::kMended:
            return "mended";
        case PartFate::kRebuilt:
            return "rebuilt";
        case PartFate::kFailed:
            return "failed";
    }
    return "?";
}

RepairResult RepairOne(const RepairJob& job, Progress& progress, RunWorkspace& workspace) {
    const auto start = std::chrono::steady_clock::now();
    RepairResult result;
    result.job = job;
    errno = 0;
    try {
        Repair(job, progress, workspace, &result);
    } catch (const std::exception& e) {
        result.ok = false;
        result.exitStatus = exit_status::kFailed;
        result.error = job.input + ": " + e.what();
    }
    // Removed before the result is given, so that the time of removing a
    // large salvaged package is counted, and a batch learns of the job's end
    // only when nothing of it is left.
    workspace.Remove();
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}

}  // namespace mendora::cli
