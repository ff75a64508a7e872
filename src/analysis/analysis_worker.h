#pragma once

// The thread an analysis runs on, one job at a time, at a low priority so that it never takes
// the audio thread's or the decoder's time. A new job replaces one not yet started and tells
// the one under way to stop: only the loaded track's analysis is worth finishing.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace rz::analysis {

class AnalysisWorker {
public:
    // Runs on the worker; returns soon after `cancel` is set.
    using Job = std::function<void(const std::atomic<bool>& cancel)>;

    // `name` is the thread's (at most 15 characters); it starts with the first job.
    explicit AnalysisWorker(std::string name);
    // Cancels what runs and waits for it to return.
    ~AnalysisWorker();
    AnalysisWorker(const AnalysisWorker&) = delete;
    AnalysisWorker& operator=(const AnalysisWorker&) = delete;

    // Any thread but the worker.
    void start(Job job);
    // Any thread: the job under way is told to stop and the one waiting is dropped.
    void cancel();

private:
    void run();

    const std::string name_;
    std::mutex mutex_;
    std::condition_variable wake_;
    Job next_;                                 // under mutex_
    std::shared_ptr<std::atomic<bool>> stop_;  // the running job's; under mutex_
    bool quit_ = false;                        // under mutex_
    std::thread thread_;                       // started by the first job
};

}  // namespace rz::analysis
