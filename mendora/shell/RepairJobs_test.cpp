// RepairJobs_test.cpp -- jobs run one at a time off the caller's thread; Close ends the run
#include "RepairJobs.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <vector>

namespace mendora::shell {
namespace {

// The fixture takes the place of the user-interface loop: the poster handed to the worker only
// stores each answer, and nothing is delivered until a test calls RunPosted on its own thread. A
// test queues jobs, lets WaitIdle see the worker through them, then delivers, so it can look at
// the state in between. Both threads reach posted_, hence the lock on each side.
class RepairJobsTest : public ::testing::Test {
protected:
    void RunPosted() {
        std::vector<std::function<void()>> tasks;
        {
            std::lock_guard lock(mutex_);
            // Taken out under the lock but run without it, so a task may itself cause a post
            // without deadlock; what it posts waits for the next call.
            tasks.swap(posted_);
        }
        for (auto& task : tasks) {
            task();
        }
    }
    std::mutex mutex_;
    std::vector<std::function<void()>> posted_;
    // Declared last, so destroyed first: its destructor joins the worker while the mutex and list
    // its poster uses still exist.
    RepairJobs jobs_{[this](std::function<void()> task) {
        std::lock_guard lock(mutex_);
        posted_.push_back(std::move(task));
    }};
};

TEST_F(RepairJobsTest, WorkRunsOffTheCallersThreadAndAnswersInOrder) {
    std::vector<int> answers;
    std::thread::id worker;
    for (int i = 1; i <= 3; ++i) {
        jobs_.Run({.work =
                       [i, &worker] {
                           worker = std::this_thread::get_id();
                           return i;
                       },
                   .undo = nullptr,
                   .done = [&answers](int answer) { answers.push_back(answer); },
                   .refused = 0});
    }
    jobs_.WaitIdle();
    EXPECT_NE(worker, std::this_thread::get_id());
    EXPECT_TRUE(answers.empty()) << "answers arrive only through the loop";
    RunPosted();
    EXPECT_EQ(answers, (std::vector{1, 2, 3}));
}

// Close while a job runs: it finishes, undoes what it made, answers its
// refusal; the cleanup runs after it, never beside it; later jobs never run.
TEST_F(RepairJobsTest, JobUnderWayAtCloseUndoesItsWork) {
    std::promise<void> started, release;
    std::vector<std::string> steps;
    std::mutex stepsMutex;
    const auto step = [&](const char* what) {
        std::lock_guard lock(stepsMutex);
        steps.emplace_back(what);
    };
    int answer = -1;
    jobs_.Run({.work =
                   [&] {
                       started.set_value();
                       // Holds the job under way until Close has been called.
                       release.get_future().wait();
                       step("work");
                       return 1;
                   },
               .undo = [&] { step("undo"); },
               .done = [&answer](int a) { answer = a; },
               .refused = 9});
    // Without this wait Close could find the job still queued and drop it, and neither "work" nor
    // "undo" would be recorded.
    started.get_future().wait();
    jobs_.Close([&] { step("cleanup"); });
    EXPECT_TRUE(jobs_.Closed());
    bool laterRan = false;
    int laterAnswer = -1;
    jobs_.Run({.work =
                   [&laterRan] {
                       laterRan = true;
                       return 1;
                   },
               .undo = nullptr,
               .done = [&laterAnswer](int a) { laterAnswer = a; },
               .refused = 0});
    release.set_value();
    jobs_.WaitIdle();
    RunPosted();
    EXPECT_EQ(steps, (std::vector<std::string>{"work", "undo", "cleanup"}));
    // The job returned 1, but Loop replaces that with `refused` after the undo.
    EXPECT_EQ(answer, 9);
    EXPECT_FALSE(laterRan);
    EXPECT_EQ(laterAnswer, 0);
}

}  // namespace
}  // namespace mendora::shell
