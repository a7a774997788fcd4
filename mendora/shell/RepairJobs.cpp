// RepairJobs.cpp -- one worker thread, a queue of repair and pack jobs, and the end of a run
#include "RepairJobs.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <utility>

#include "engine/App.h"

namespace mendora::shell {

namespace {

constexpr int kWorkerNice = 10;

RepairJobs* installed = nullptr;

}  // namespace

RepairJobs& RepairJobs::Instance() {
    static RepairJobs jobs(engine::PostToMainLoop);
    return installed != nullptr ? *installed : jobs;
}

void RepairJobs::Install(RepairJobs* jobs) {
    installed = jobs;
}

RepairJobs::RepairJobs(Post post) : post_(std::move(post)) {}

RepairJobs::~RepairJobs() {
    Finish(nullptr);
}

void RepairJobs::StartWorker() {
    if (!worker_.joinable()) {
        worker_ = std::thread([this] { Loop(); });
    }
}

void RepairJobs::Run(Job job) {
    std::lock_guard lock(mutex_);
    if (closed_) {
        if (job.done) {
            post_([done = std::move(job.done), answer = job.refused] { done(answer); });
        }
        return;
    }
    queue_.push_back(std::move(job));
    StartWorker();
    wake_.notify_one();
}

void RepairJobs::Close(std::function<void()> cleanup) {
    std::lock_guard lock(mutex_);
    if (closed_) {
        return;
    }
    closed_ = true;
    for (Job& job : queue_) {
        if (job.done) {
            post_([done = std::move(job.done), answer = job.refused] { done(answer); });
        }
    }
    queue_.clear();
    if (cleanup) {
        // The cleanup is the worker's last job: it runs after the job under way, never beside it.
        queue_.push_back(Job{[cleanup = std::move(cleanup)] {
                                 cleanup();
                                 return 0;
                             },
                             nullptr, nullptr, 0});
        StartWorker();
        wake_.notify_one();
    }
}

bool RepairJobs::Closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

void RepairJobs::WaitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void RepairJobs::Finish(std::function<void()> cleanup) {
    Close(std::move(cleanup));
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        wake_.notify_one();
    }
    if (worker_.joinable()) {
        worker_.join();
    }
}

namespace {

// The worker yields to the window: on a busy machine the drawing of the chart and the web
// process get the processor and the disk first, the repair what is left (Linux keeps nice
// and I/O priority per thread).
void LowerThisThreadsPriority() {
    const pid_t thread = pid_t(::syscall(SYS_gettid));
    ::setpriority(PRIO_PROCESS, id_t(thread), kWorkerNice);  // best effort
    constexpr int kIoprioClassBestEffort = 2;
    constexpr int kIoprioClassShift = 13;
    constexpr int kIoprioWhoProcess = 1;
    ::syscall(SYS_ioprio_set, kIoprioWhoProcess, thread,
              (kIoprioClassBestEffort << kIoprioClassShift) | 7);  // best effort, lowest level
}

}  // namespace

void RepairJobs::Loop() {
    LowerThisThreadsPriority();
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) {
            return;  // stopping, and nothing left to do
        }
        Job job = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        lock.unlock();
        int answer = job.work();
        lock.lock();
        if (closed_ && job.undo) {
            // Close came while this job ran: what it made goes again, and the page (if it is
            // still there) hears the refusal, not a success it can no longer use.
            lock.unlock();
            job.undo();
            lock.lock();
            answer = job.refused;
        }
        if (job.done) {
            post_([done = std::move(job.done), answer] { done(answer); });
        }
        busy_ = false;
        if (queue_.empty()) {
            idle_.notify_all();
        }
    }
}

}  // namespace mendora::shell
