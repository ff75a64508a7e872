// A block of the voice: the commands taken, the lanes started or switched, their sound mixed,
// toned, balanced and metered, and where it is published.
//
// Real-time code: everything in this file runs on the audio thread, inside the output's device
// callback (or its clock thread). No allocation, no lock, no I/O, no logging, no waiting.

#include <algorithm>
#include <cmath>

#include "media/sound/voice.h"
#include "media/source/pcm_store.h"

namespace rz::media {
namespace {

constexpr int kFadeMilliseconds = 3;    // ramp at a start, a stop or a seek: no click
constexpr int kSwitchMilliseconds = 8;  // lane crossfade into a direct lane
// A stretcher started in the middle of the sound swells in over its first few tens of
// milliseconds, and slowing down it wobbles meanwhile: at 0.5x a tone's steps come out up to
// three times the tone's own for some 15 ms, at 0.25x for some 45 ms (measured from 0.25x to
// 4x, an octave down to an octave up); as fast as the device or faster, it hardly does. The
// crossfade to one lasts the switch's length times the square of its time ratio above 1, so
// that it never clicks, and a change to normal speed or faster is still heard at once.
int onsetCrossfadeFrames(int switchFrames, double timeRatio) {
    const double slower = std::max(1.0, timeRatio);
    return static_cast<int>(switchFrames * slower * slower);
}

int millisecondsToFrames(int milliseconds, int rate) {
    return std::max(1, rate * milliseconds / 1000);
}

void ramp(float* left, float* right, int frames, int length, bool up) {
    const int n = std::min(frames, length);
    for (int i = 0; i < n; ++i) {
        const float w = static_cast<float>(i + 1) / static_cast<float>(length + 1);
        const float g = up ? w : 1.0f - w;
        left[i] *= g;
        right[i] *= g;
    }
}

}  // namespace

void Voice::takeCommands() {
    Command command;
    while (commands_.pop(&command)) {
        switch (command.kind) {
            case Command::Kind::kPlay:
                // A start, also when a stop came just before it in the same batch: the
                // count-in plays before its first pass even where no block was silent.
                started_ = started_ || !playing_;
                playing_ = true;
                break;
            case Command::Kind::kStop:
                playing_ = false;
                break;
            case Command::Kind::kSeek:
                seekPending_ = true;
                seekPosition_ = std::clamp<int64_t>(command.position, 0, store_->lengthFrames());
                break;
            case Command::Kind::kLoop:
                loop_.start = std::min(command.loopStart, command.loopEnd);
                loop_.end = std::max(command.loopStart, command.loopEnd);
                loop_.loops = command.loops;
                loop_.selectionOnly = command.selectionOnly;
                break;
        }
        appliedSerial_ = command.serial;
    }
}

Voice::Bounds Voice::bounds() const {
    Bounds b;
    b.available = store_->framesAvailable();
    const int64_t length = store_->lengthFrames();
    b.selectionOnly = loop_.selectionOnly;
    if (loop_.selectionOnly) {
        b.lo = std::clamp<int64_t>(loop_.start, 0, length);
        b.hi = std::clamp<int64_t>(loop_.end, b.lo, length);
        b.hiIsFinal = true;
    } else {
        b.lo = 0;
        b.hi = length;
        b.hiIsFinal = store_->isFinished();
    }
    b.looping = loop_.loops && b.hi > b.lo;
    return b;
}

void Voice::finishBlock(float* out, int frames, const float* left, const float* right,
                        bool moving) {
    for (int i = 0; i < frames; ++i) {
        out[2 * i] = left[i];
        out[2 * i + 1] = right[i];
    }
    tone_.process(out, frames);
    const float volume =
        muted_.load(std::memory_order_relaxed) ? 0.0f : volume_.load(std::memory_order_relaxed);
    const float balance = balance_.load(std::memory_order_relaxed);
    const float targetLeft = volume * (balance > 0 ? 1.0f - balance : 1.0f);
    const float targetRight = volume * (balance < 0 ? 1.0f + balance : 1.0f);
    // The gains glide across the block so that a moved slider does not click.
    const float stepLeft = (targetLeft - gainLeft_) / static_cast<float>(frames);
    const float stepRight = (targetRight - gainRight_) / static_cast<float>(frames);
    for (int i = 0; i < frames; ++i) {
        const float gl = gainLeft_ + stepLeft * static_cast<float>(i + 1);
        const float gr = gainRight_ + stepRight * static_cast<float>(i + 1);
        out[2 * i] *= gl;
        out[2 * i + 1] *= gr;
    }
    gainLeft_ = targetLeft;
    gainRight_ = targetRight;
    // The meters measure what is heard; a movie standing still has nothing to measure.
    if (moving && metering_.load(std::memory_order_relaxed)) {
        activeMeter_.load(std::memory_order_acquire)->process(out, frames);
    }
}

void Voice::publish(double position, double velocity, int64_t audibleAtNs, double blockSeconds,
                    bool atBound) {
    const uint64_t s = sequence_.load(std::memory_order_relaxed);
    sequence_.store(s + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    publishedPosition_.store(position, std::memory_order_relaxed);
    publishedVelocity_.store(velocity, std::memory_order_relaxed);
    publishedAudibleAt_.store(audibleAtNs, std::memory_order_relaxed);
    publishedBlockSeconds_.store(blockSeconds, std::memory_order_relaxed);
    publishedSerial_.store(appliedSerial_, std::memory_order_relaxed);
    publishedAtBound_.store(atBound, std::memory_order_relaxed);
    sequence_.store(s + 2, std::memory_order_release);
}

void Voice::render(float* out, int frames, const RenderContext& context) {
    frames = std::clamp(frames, 0, kMaxBlock);
    if (frames == 0) {
        return;
    }
    ++blocks_;
    takeCommands();
    const float rate = rate_.load(std::memory_order_relaxed);
    blockRate_ = rate;
    blockDeviceRate_ = context.deviceRate;
    const float cents = pitchCents_.load(std::memory_order_relaxed);
    if (rate != 0) {
        lastDirection_ = rate > 0 ? 1 : -1;
    }
    Block k;
    k.frames = frames;
    k.direction = lastDirection_;
    k.moving = playing_ && rate != 0;
    k.speed = std::fabs(static_cast<double>(rate));
    k.deviceRate = context.deviceRate;
    k.fade = millisecondsToFrames(kFadeMilliseconds, context.deviceRate);
    k.switchFrames = millisecondsToFrames(kSwitchMilliseconds, context.deviceRate);
    // Speed and the change of rate from the file to the device are one time ratio; the pitch
    // scale undoes what that change of rate would do to the pitch. Standing still, the ratios
    // are those the voice will move at when it starts again.
    k.timeRatio = k.deviceRate / (sourceRate_ * (k.speed > 0 ? k.speed : 1.0));
    k.onsetFrames = onsetCrossfadeFrames(k.switchFrames, k.timeRatio);
    k.pitchScale = std::pow(2.0, cents / 1200.0) * sourceRate_ / k.deviceRate;
    k.bounds = bounds();
    // Exactly 1 for 1x, 0 cents and a device at the file's rate. A rate waiting for the loop's
    // wrap is taken in place by a stretcher, and the count-in before each pass is planned where
    // the reader passes the seam, well before it is heard: a stretcher plays for both.
    const bool countsEveryPass = countInKind_.load(std::memory_order_relaxed) != 0 &&
                                 countInEveryPass_.load(std::memory_order_relaxed);
    const bool waitsForWrap =
        k.bounds.looping && (wrapRate_.load(std::memory_order_relaxed) != 0 || countsEveryPass);
    k.direct = k.timeRatio == 1.0 && k.pitchScale == 1.0 && !waitsForWrap;
    startLanes(k);

    const Bounds& b = k.bounds;
    const Lane& lane = lanes_[active_];
    const auto heard = [&] {
        const double p = seekPending_ ? static_cast<double>(seekPosition_)
                         : primed_    ? heardPosition(lane)
                                      : 0.0;
        // A seam's crossfade may start from just outside the range; what is heard belongs to it.
        return !seekPending_ && (b.looping || b.selectionOnly)
                   ? std::clamp(p, static_cast<double>(b.lo), static_cast<double>(b.hi))
                   : p;
    };
    double position = heard();
    // At the bound when the block starts: its first frame, which the position is of, is the end.
    const bool atBound = primed_ && !seekPending_ && crossfadeLeft_ == 0 && lane.drained;
    double velocity = 0;
    float* left = mixLeft_.data();
    float* right = mixRight_.data();
    Metronome::Span clicked{position,
                            position,
                            k.direction,
                            0.0,
                            b.looping,
                            static_cast<double>(b.lo),
                            static_cast<double>(b.hi)};
    if (k.moving && primed_) {
        if (!mixCounted(left, right, frames, k) && !audible_) {
            ramp(left, right, frames, k.fade, true);
        }
        clicked.to = heardAfter(b);
        clicked.perFrame = k.speed * sourceRate_ / k.deviceRate;
        audible_ = true;
        velocity = atBound || holdLeft_ > 0 ? 0.0 : k.direction * k.speed * sourceRate_;
        store_->setPlayhead(lane.cursor.position, k.direction);
    } else {
        int sounding = 0;
        if (audible_ && primed_) {
            sounding = std::min(frames, k.fade);
            mixLanes(left, right, sounding, b);
            ramp(left, right, sounding, k.fade, false);
            // Standing still from here on: where the fade ends is where the sound stopped.
            position = heard();
        }
        std::fill(left + sounding, left + frames, 0.0f);
        std::fill(right + sounding, right + frames, 0.0f);
        audible_ = false;
        cancelCountIn();
        // Silent now: a lane crossfaded out is not heard again, and the next change or seek
        // need not wait for the rest of its fade.
        crossfadeLeft_ = 0;
    }
    finishBlock(out, frames, left, right, k.moving);
    metronome_.mix(out, frames, clicked, k.deviceRate);
    publish(position, velocity, context.audibleAtNs, frames / k.deviceRate, atBound);
}

}  // namespace rz::media
