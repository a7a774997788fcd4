// SaveFilePath.cpp -- pack the current repairer's workspace into the hidden repaired copy
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "CurrentRepairer.h"
#include "HiddenToggle.h"
#include "NativeMethods.h"
#include "OutputFolder.h"
#include "RepairJobs.h"
#include "platform/Files.h"
#include "platform/FolderList.h"
#include "platform/PendingFile.h"
#include "platform/PrivateTemp.h"
#include "platform/Utf16.h"
#include "plexarc/plexarc.h"

namespace mendora::shell {
namespace {

// True when the folder holds nothing (or cannot be read). Close empties the
// workspace but keeps the repairer; packing then would write a package of
// empty folder entries in place of the parts and call it done.
bool IsEmptyFolder(const std::u16string& folder) {
    const auto names =
        platform::ListFolder(platform::Utf16ToUtf8(folder), platform::NameOrder::kAsListed);
    return !names || names->empty();
}

bool IsDiskFull(int error) {
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

// On the worker. The copy is packed in the output folder's staging folder
// (".staging/", the program's alone), hidden there, then renamed into place:
// a run killed while packing leaves nothing but the staging folder, which the
// next start empties, and the copy arrives already marked.
// The report the user reads is checked against the copy as it was written:
// a part the copy does not hold as its writer stored it is not called whole.
int PackRepairedCopy(const std::string& folder, const std::string& name,
                     PublishedRepair* told) noexcept {
    try {
        COfficeFile* file = CurrentRepairer().get();
        if (file == nullptr || IsEmptyFolder(file->workDir)) {
            return kRequestFailed;
        }
        const std::string target = folder + name;
        // The packer replaces a file by renaming over it; a folder, a device or
        // a link standing at the path is not replaced.
        if (!platform::IsReplaceableTarget(target, nullptr)) {
            return kRequestFailed;
        }
        const std::string staging = folder + ".staging/";
        if (!platform::MakePrivateFolder(staging, nullptr)) {
            return IsDiskFull(errno) ? kRequestDiskFull : kRequestFailed;
        }
        const std::string staged = staging + name;
        errno = 0;
        if (!icompress(staged.c_str())) {
            const int error = errno;
            ::unlink(staged.c_str());
            return IsDiskFull(error) ? kRequestDiskFull : kRequestFailed;
        }
        ToggleHidden(staged);
        RememberMadeCopy(name);
        if (::rename(staged.c_str(), target.c_str()) != 0) {
            ::unlink(staged.c_str());
            ForgetMadeCopy(name);
            return kRequestFailed;
        }
        file->outputPath = target;
        *told = DescribeRecovery(BuildCheckedRecoveryReport(*file, target));
        return kRequestDone;
    } catch (...) {
        return kRequestFailed;
    }
}

// On the worker, when Close came while packing: the copy goes again.
void RemoveCopy(const std::string& folder, const std::string& name) {
    ::unlink((folder + name).c_str());
    ForgetMadeCopy(name);
}

}  // namespace

void SaveFilePath(std::span<const Value> args, const Answer& answer) {
    const std::u16string text = ArgumentText(args[0]);
    if (EqualsKeyword(text, "progress")) {
        answer(Value::MakeInteger(std::rand() % 60));
        return;
    }
    if (EqualsKeyword(text, "chart")) {
        std::rand();  // drawn and dropped: this branch consumes two values of the sequence
        answer(Value::MakeInteger(std::rand() % 5 + 5));
        return;
    }
    // The page names the copy; the folder is the program's own, whatever the page says.
    const std::string path = platform::Utf16ToUtf8(text);
    const std::string name = OutputFileName(path);
    const std::string folder = OutputFolder();
    if (name.empty()) {
        answer(Value::MakeInteger(kRequestFailed));
        return;
    }
    auto told = std::make_shared<PublishedRepair>();
    RepairJobs::Instance().Run({
        .work = [folder, name, told] { return PackRepairedCopy(folder, name, told.get()); },
        .undo = [folder, name] { RemoveCopy(folder, name); },
        .done =
            [answer, path, told](int result) {
                if (result == kRequestDone) {
                    LastRepair() = PublishedRepair{path, told->sentence, told->partRows};
                }
                answer(Value::MakeInteger(result));
            },
        .refused = kRequestFailed,
    });
}

}  // namespace mendora::shell
