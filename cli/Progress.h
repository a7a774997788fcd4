// Progress.h -- a progress line on the terminal while a large file is repaired
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace mendora::cli {

// Redraws "NAME: PHASE NN%" on standard error every tenth of a second while a
// phase runs. The library calls report nothing while they work, so progress is
// measured from the outside: the bytes this process has read so far (the
// kernel's count in /proc/self/io) against the bytes the phase will read.
// Shown only when enabled (a terminal, a large file); otherwise every call is free.
class Progress {
public:
    explicit Progress(bool enabled) : enabled_(enabled) {}
    ~Progress();

    void Start(const std::string& label);
    void Phase(const std::string& phase, uint64_t expectedReadBytes);
    void Finish();  // erases the line

private:
    void Run();
    void Draw();

    bool enabled_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::string label_, phase_;
    uint64_t phaseStart_ = 0, phaseExpected_ = 0;
};

// Bytes read by this process so far (rchar), 0 when unknown.
uint64_t BytesReadSoFar();

}  // namespace mendora::cli
