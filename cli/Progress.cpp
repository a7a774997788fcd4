// Progress.cpp -- draw the progress line from the bytes the process has read
#include "Progress.h"

#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <fstream>

namespace mendora::cli {

// A background thread redraws the line while the calling thread works. Start launches it, Phase
// stores the current read count as a baseline under the mutex, and Draw turns the growth since
// then into a percentage. Finish stops and joins the thread, then erases the line; Start and the
// destructor both go through it, so an object has at most one drawing thread.
uint64_t BytesReadSoFar() {
    std::ifstream io("/proc/self/io");
    std::string key;
    uint64_t value = 0;
    while (io >> key >> value) {
        if (key == "rchar:") {
            return value;
        }
    }
    return 0;
}

Progress::~Progress() {
    Finish();
}

void Progress::Start(const std::string& label) {
    if (!enabled_) {
        return;
    }
    Finish();
    label_ = label;
    stop_ = false;
    thread_ = std::thread(&Progress::Run, this);
}

void Progress::Phase(const std::string& phase, uint64_t expectedReadBytes) {
    if (!enabled_) {
        return;
    }
    std::lock_guard lock(mutex_);
    phase_ = phase;
    phaseStart_ = BytesReadSoFar();
    phaseExpected_ = expectedReadBytes;
}

void Progress::Finish() {
    if (!thread_.joinable()) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    // The mutex is already released here: the woken thread must take it again to leave its wait,
    // so joining while holding it would deadlock.
    wake_.notify_all();
    thread_.join();
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
}

void Progress::Run() {
    // Interrupts are handled on the thread that writes the output, so the
    // handler never runs while that thread goes on writing.
    sigset_t interrupts;
    sigemptyset(&interrupts);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaddset(&interrupts, signal);
    }
    pthread_sigmask(SIG_BLOCK, &interrupts, nullptr);
    std::unique_lock lock(mutex_);
    while (!wake_.wait_for(lock, std::chrono::milliseconds(100), [this] { return stop_; })) {
        Draw();
    }
}

void Progress::Draw() {
    const uint64_t done = BytesReadSoFar() - phaseStart_;
    // 300 of 400 expected bytes show as 75; reading more than expected stays at 99.
    const unsigned percent =
        phaseExpected_ == 0 ? 0 : unsigned(std::min<uint64_t>(99, done * 100 / phaseExpected_));
    std::fprintf(stderr, "\r\033[K%s: %s %u%%", label_.c_str(), phase_.c_str(), percent);
    std::fflush(stderr);
}

}  // namespace mendora::cli
