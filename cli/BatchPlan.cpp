// BatchPlan.cpp -- find outputs that are another job's input or output
#include "BatchPlan.h"

#include <sys/stat.h>

#include <optional>

#include "OutputTarget.h"

namespace mendora::cli {
namespace {

// What makes two names the same file.
struct FileKey {
    std::string path;  // resolved; empty when unknown
    std::optional<std::pair<dev_t, ino_t>> inode;

    bool SameAs(const FileKey& other) const {
        return (!path.empty() && path == other.path) || (inode && inode == other.inode);
    }
};

// stat follows links, as writing through a link to a regular file does.
FileKey KeyOf(const std::string& path) {
    FileKey key{ResolvedPath(path), std::nullopt};
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        key.inode = std::make_pair(st.st_dev, st.st_ino);
    }
    return key;
}

}  // namespace

std::vector<std::string> BatchConflicts(const std::vector<RepairJob>& jobs) {
    std::vector<FileKey> inputs, outputs;
    for (const RepairJob& job : jobs) {
        inputs.push_back(KeyOf(job.input));
        outputs.push_back(KeyOf(job.output));
    }
    std::vector<std::string> conflicts(jobs.size());
    for (size_t i = 0; i < jobs.size(); ++i) {
        for (size_t j = 0; j < jobs.size() && conflicts[i].empty(); ++j) {
            if (j == i) {
                continue;
            }
            if (outputs[i].SameAs(inputs[j])) {
                conflicts[i] = jobs[i].output + ": is also the input " + jobs[j].input +
                               " of this batch, which would be replaced before it is read; "
                               "choose another output folder";
            } else if (outputs[i].SameAs(outputs[j])) {
                conflicts[i] = jobs[i].output + ": is the output of both " +
                               jobs[std::min(i, j)].input + " and " + jobs[std::max(i, j)].input +
                               "; one copy would replace the other (repair them into different "
                               "folders)";
            }
        }
    }
    return conflicts;
}

}  // namespace mendora::cli
