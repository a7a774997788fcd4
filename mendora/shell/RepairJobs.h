// RepairJobs.h -- the worker that repairs and packs off the user-interface thread, and its end
//
// Salvage, mending and packing of a large package take seconds; on the
// user-interface thread they would stop the window from drawing. Each request
// runs here on one worker thread, one after the other in the order asked, and
// its answer is carried back to the user-interface thread (engine's
// PostToMainLoop), where the page's Promise resolves.
//
// The repairer slot (CurrentRepairer.h) belongs to the worker: only jobs touch
// it, so nothing needs a lock but the queue.
//
// Close ends the run: after it no job starts (a request is answered at once
// with its refusal), a job that is under way finishes and then undoes what it
// made, and the workspace is emptied after it. Everything here but the worker
// itself is called on the user-interface thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace mendora::shell {

class RepairJobs {
public:
    // How an answer reaches the user-interface thread.
    using Post = std::function<void(std::function<void()>)>;

    struct Job {
        std::function<int()> work;             // on the worker; returns the answer
        std::function<void()> undo;            // on the worker, when Close came first
        std::function<void(int answer)> done;  // on the user-interface thread
        int refused = 0;                       // the answer of a job that never ran
    };

    // The program's worker; its answers go through engine::PostToMainLoop.
    static RepairJobs& Instance();

    // Test seam: Instance() gives `jobs` until Install(nullptr).
    static void Install(RepairJobs* jobs);

    explicit RepairJobs(Post post);
    ~RepairJobs();  // Finish()

    // Queues `job`; after Close its `done` gets `refused` instead (posted, never at once,
    // so a page sees the same order either way).
    void Run(Job job);

    // Refuses every later job and drops the queued ones (each answered `refused`); the
    // running job undoes its work when it ends; then `cleanup` runs on the worker.
    void Close(std::function<void()> cleanup);
    bool Closed() const;

    // Waits until the queue is empty and the worker idle (the answers may still be posted).
    void WaitIdle();

    // Close (with no cleanup when Close already ran) and join the worker: the program's
    // last step, so that no job outlives the process half done.
    void Finish(std::function<void()> cleanup);

    RepairJobs(const RepairJobs&) = delete;
    RepairJobs& operator=(const RepairJobs&) = delete;

private:
    void Loop();
    void StartWorker();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> queue_;
    bool busy_ = false;
    bool closed_ = false;
    bool stopping_ = false;
    Post post_;
    std::thread worker_;
};

}  // namespace mendora::shell
