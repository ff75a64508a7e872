#pragma once

// A stereo real-time Rubber Band stretcher made of two mono ones, a channel each, whose work is
// shared between two threads. The voice stretches its channels apart (the stretcher's default),
// so the two give the sound one stereo stretcher would (within a few ten-thousandths of full
// scale). But a stretcher does its work in bursts of several milliseconds, and on a busy
// machine one thread doing both channels can miss the device's deadline: here the caller
// stretches the left channel while a helper thread of this stretcher's own stretches the
// right, so each call takes about half as long.
//
// Threads: one thread at a time calls it (the audio thread, or the voice's preparing thread
// while it owns the lane); every call is real-time safe after construction. process() hands the
// right channel to the helper without waiting; if the helper has not taken it when the left is
// done, the caller stretches it too, so a helper that is not scheduled costs no more than one
// stereo stretcher. The caller waits only for a helper already at work, which runs at the
// priority SDL gives its audio thread.

#include <semaphore.h>

#include <atomic>
#include <memory>
#include <thread>

#include <rubberband/RubberBandStretcher.h>

namespace rz::media {

class StereoStretcher {
public:
    using Options = RubberBand::RubberBandStretcher::Options;
    using Logger = RubberBand::RubberBandStretcher::Logger;

    // GUI thread. Each process() call takes at most `maxProcessSize` frames.
    StereoStretcher(int sampleRate, Options options, const std::shared_ptr<Logger>& logger,
                    int maxProcessSize);
    ~StereoStretcher();
    StereoStretcher(const StereoStretcher&) = delete;
    StereoStretcher& operator=(const StereoStretcher&) = delete;

    // The calls of a stereo RubberBandStretcher, with its meanings; both channels in step.
    void reset();
    void setTimeRatio(double ratio);
    void setPitchScale(double scale);
    int getPreferredStartPad() const;
    int getStartDelay() const;
    int getSamplesRequired() const;
    int available() const;
    void process(const float* const* input, int frames);
    int retrieve(float* const* output, int frames);

private:
    enum Task : int { kIdle, kPosted, kByCaller, kByHelper, kDone };

    void helperLoop();

    RubberBand::RubberBandStretcher left_;
    RubberBand::RubberBandStretcher right_;
    // The right channel's call, written by the caller before it posts the task.
    const float* rightInput_ = nullptr;
    int rightFrames_ = 0;
    std::atomic<int> task_{kIdle};
    std::atomic<bool> quit_{false};
    sem_t go_{};    // posted by the caller with each task
    sem_t done_{};  // posted by the helper when it did one
    std::thread helper_;  // last: started when everything else exists
};

}  // namespace rz::media
