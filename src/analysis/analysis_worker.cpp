/*
 * Passes jobs to one thread through a single slot, next_, guarded by mutex_. start() and cancel()
 * change the slot and raise the running job's stop flag. run() empties the slot, gives the job a
 * fresh flag and calls it with the mutex released, so neither caller waits for the job.
 */
#include "analysis/analysis_worker.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <utility>

namespace rz::analysis {
namespace {

// As the decoder's threads: behind playback and the window, ahead of idle work.
constexpr int kNice = 10;

}  // namespace

AnalysisWorker::AnalysisWorker(std::string name) : name_(std::move(name)) {}

AnalysisWorker::~AnalysisWorker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
        next_ = nullptr;
        if (stop_) {
            stop_->store(true);
        }
    }
    wake_.notify_one();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void AnalysisWorker::start(Job job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        next_ = std::move(job);
        if (stop_) {
            stop_->store(true);
        }
        // Checked under the mutex, so two first calls cannot both create the thread.
        if (!thread_.joinable()) {
            thread_ = std::thread([this] { run(); });
        }
    }
    wake_.notify_one();
}

void AnalysisWorker::cancel() {
    std::lock_guard<std::mutex> lock(mutex_);
    next_ = nullptr;
    if (stop_) {
        stop_->store(true);
    }
}

void AnalysisWorker::run() {
    // Linux refuses thread names longer than 15 characters, hence the cut.
    pthread_setname_np(pthread_self(), name_.substr(0, 15).c_str());
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kNice);
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return quit_ || next_; });
        if (quit_) {
            return;
        }
        Job job = std::move(next_);
        // A moved-from std::function is left unspecified; without this the next wait could take it
        // for a new job.
        next_ = nullptr;
        stop_ = std::make_shared<std::atomic<bool>>(false);
        const std::shared_ptr<std::atomic<bool>> stop = stop_;
        lock.unlock();
        job(*stop);
        lock.lock();
        stop_.reset();
    }
}

}  // namespace rz::analysis
