#include "media/sound/stereo_stretcher.h"

#include <SDL2/SDL.h>
#include <pthread.h>

#include <algorithm>
#include <cerrno>

namespace rz::media {
namespace {

void waitFor(sem_t& semaphore) {
    while (sem_wait(&semaphore) != 0 && errno == EINTR) {
        // Interrupted by a signal: wait again.
    }
}

}  // namespace

StereoStretcher::StereoStretcher(int sampleRate, Options options,
                                 const std::shared_ptr<Logger>& logger, int maxProcessSize)
    : left_(static_cast<size_t>(sampleRate), 1, logger, options),
      right_(static_cast<size_t>(sampleRate), 1, logger, options) {
    // Sized here so that process() never grows its buffers on the audio thread.
    left_.setMaxProcessSize(static_cast<size_t>(maxProcessSize));
    right_.setMaxProcessSize(static_cast<size_t>(maxProcessSize));
    sem_init(&go_, 0, 0);
    sem_init(&done_, 0, 0);
    helper_ = std::thread([this] { helperLoop(); });
}

StereoStretcher::~StereoStretcher() {
    quit_.store(true);
    sem_post(&go_);
    helper_.join();
    sem_destroy(&go_);
    sem_destroy(&done_);
}

void StereoStretcher::helperLoop() {
    pthread_setname_np(pthread_self(), "rz-channel");
    // Half of each block's stretching waits on this thread, so it runs as the device's does:
    // SDL raises its audio thread the same way (a higher priority where the system allows it,
    // through rtkit where that is how it allows it). Where neither does, it runs at the normal
    // priority, and the caller takes over a channel the helper was not in time for.
    SDL_SetThreadPriority(SDL_THREAD_PRIORITY_TIME_CRITICAL);
    for (;;) {
        waitFor(go_);
        if (quit_.load()) {
            return;
        }
        // A post whose task the caller took itself finds nothing posted, or the next task.
        int expected = kPosted;
        if (!task_.compare_exchange_strong(expected, kByHelper, std::memory_order_acquire)) {
            continue;
        }
        const float* input[1] = {rightInput_};
        right_.process(input, static_cast<size_t>(rightFrames_), false);
        task_.store(kDone, std::memory_order_release);
        sem_post(&done_);
    }
}

void StereoStretcher::process(const float* const* input, int frames) {
    rightInput_ = input[1];
    rightFrames_ = frames;
    task_.store(kPosted, std::memory_order_release);
    sem_post(&go_);  // never blocks
    const float* left[1] = {input[0]};
    left_.process(left, static_cast<size_t>(frames), false);
    int expected = kPosted;
    if (task_.compare_exchange_strong(expected, kByCaller, std::memory_order_acquire)) {
        const float* right[1] = {input[1]};
        right_.process(right, static_cast<size_t>(frames), false);
    } else {
        waitFor(done_);  // the helper is at work on it, and takes about as long as the left took
    }
    task_.store(kIdle, std::memory_order_relaxed);
}

int StereoStretcher::retrieve(float* const* output, int frames) {
    float* left[1] = {output[0]};
    float* right[1] = {output[1]};
    const auto n = static_cast<size_t>(frames);
    const auto got = static_cast<int>(left_.retrieve(left, n));
    right_.retrieve(right, n);
    return got;
}

void StereoStretcher::reset() {
    left_.reset();
    right_.reset();
}

void StereoStretcher::setTimeRatio(double ratio) {
    left_.setTimeRatio(ratio);
    right_.setTimeRatio(ratio);
}

void StereoStretcher::setPitchScale(double scale) {
    left_.setPitchScale(scale);
    right_.setPitchScale(scale);
}

// Both channels are fed and asked alike, and how much a stretcher wants, holds or delays does
// not depend on the sound: the left one answers for both.
int StereoStretcher::getPreferredStartPad() const {
    return static_cast<int>(left_.getPreferredStartPad());
}

int StereoStretcher::getStartDelay() const {
    return static_cast<int>(left_.getStartDelay());
}

int StereoStretcher::getSamplesRequired() const {
    return static_cast<int>(left_.getSamplesRequired());
}

int StereoStretcher::available() const {
    return std::min(left_.available(), right_.available());
}

}  // namespace rz::media
