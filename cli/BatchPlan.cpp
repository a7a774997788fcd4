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

// "A and B", "A, B and C": the inputs of the jobs given, in batch order.
std::string InputList(const std::vector<RepairJob>& jobs, const std::vector<size_t>& indices) {
    std::string list;
    for (size_t k = 0; k < indices.size(); ++k) {
        list += (k == 0 ? "" : k + 1 == indices.size() ? " and " : ", ") + jobs[indices[k]].input;
    }
    return list;
}

// One message for every job that writes the output of job i, so that each
// of them carries it and it is printed once.
std::string SharedOutputMessage(const std::vector<RepairJob>& jobs,
                                const std::vector<FileKey>& outputs, size_t i) {
    std::vector<size_t> writers;
    for (size_t j = 0; j < jobs.size(); ++j) {
        if (j == i || outputs[i].SameAs(outputs[j])) {
            writers.push_back(j);
        }
    }
    if (writers.size() < 2) {
        return "";
    }
    return jobs[writers[0]].output + ": is the output of " + (writers.size() == 2 ? "both " : "") +
           InputList(jobs, writers) + "; one copy would replace " +
           (writers.size() == 2 ? "the other" : "another") +
           " (repair them into different folders)";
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
            if (j != i && outputs[i].SameAs(inputs[j])) {
                conflicts[i] = jobs[i].output + ": is also the input " + jobs[j].input +
                               " of this batch, which would be replaced before it is read; "
                               "choose another output folder";
            }
        }
        if (conflicts[i].empty()) {
            conflicts[i] = SharedOutputMessage(jobs, outputs, i);
        }
    }
    return conflicts;
}

}  // namespace mendora::cli
