// Switching lanes: which lane a block is heard from, when a new one is started (here, or on the
// preparing thread and taken once aligned with the sounding one), a change of pitch made in
// place, and the crossfade from one lane to the other.
//
// Real-time code: everything in this file runs on the audio thread, inside the output's device
// callback (or its clock thread).
// No allocation, no lock, no I/O, no logging, no waiting. The stretcher is used only through the
// calls its header names safe in real-time mode after construction (process, available,
// retrieve, getSamplesRequired, getStartDelay, setTimeRatio, setPitchScale, and reset, which
// only clears buffers made when the stretcher was built).

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cmath>

#include "media/sound/voice.h"
#include "media/source/pcm_store.h"

namespace rz::media {
namespace {

// Over how many old start delays of output a change in place moves the lag to the new one, when
// it makes the lag longer (a lower pitch) and shorter (a higher one); see retune().
constexpr double kLongerLagSpan = 1.5;
constexpr double kShorterLagSpan = 1.1;

}  // namespace

void Voice::mixLanes(float* left, float* right, int frames, const Bounds& b) {
    pull(lanes_[active_], left, right, frames, b);
    if (crossfadeLeft_ == 0) {
        return;
    }
    const int n = std::min(frames, crossfadeLeft_);
    pull(lanes_[1 - active_], laneLeft_.data(), laneRight_.data(), n, b);
    const float length = static_cast<float>(crossfadeLength_ + 1);
    for (int i = 0; i < n; ++i) {
        // Eased in: a freshly started stretcher's first output, which wobbles, weighs little.
        const float x = static_cast<float>(crossfadeLength_ - crossfadeLeft_ + i + 1) / length;
        const float w = x * x;
        left[i] = left[i] * w + laneLeft_[i] * (1.0f - w);
        right[i] = right[i] * w + laneRight_[i] * (1.0f - w);
    }
    crossfadeLeft_ -= n;
}

void Voice::requestLane(const Start& start, int crossfadeFrames) {
    Lane& lane = lanes_[1 - active_];
    lane.start = start;
    pendingCrossfade_ = crossfadeFrames;
    preparing_ = true;
    prepareTimed_ = false;
    requestedAtBlock_ = blocks_;
    lane.owner.store(kPreparing, std::memory_order_release);
    sem_post(&wake_);  // never blocks
}

void Voice::adoptReadyLane(const Block& k) {
    Lane& lane = lanes_[1 - active_];
    if (!preparing_ || lane.owner.load(std::memory_order_acquire) != kReady) {
        return;
    }
    if (!prepareTimed_) {
        prepareBlocks_ = blocks_ - requestedAtBlock_;  // what the next start is judged by
        prepareTimed_ = true;
    }
    const auto release = [&] {
        lane.owner.store(kAudio, std::memory_order_relaxed);
        preparing_ = false;
    };
    if (abandonPrepared_) {
        abandonPrepared_ = false;  // the active lane was started here meanwhile
        release();
        return;
    }
    Lane& current = lanes_[active_];
    const bool continuing = audible_ && primed_ && k.moving && !seekPending_ && !current.flushing &&
                            !current.drained && current.cursor.direction == lane.cursor.direction;
    if (continuing) {
        // The new lane was started where the sound was expected to be by now, but the preparing
        // thread may have been late or early. Frames of the store the new lane is behind the
        // sounding one, along their direction:
        const double behind =
            lane.cursor.direction * (heardPosition(current) - heardPosition(lane));
        const double block = k.frames / current.timeRatio;  // of the store, a block of it
        if (behind < -0.5 && behind > -kMaxAlignBlocks * block) {
            return;  // ahead: the sounding lane gets there in a block or two
        }
        const auto skip = std::llround(std::max(0.0, behind) * lane.timeRatio);
        const bool tooFar = behind < -0.5 || skip > kMaxAlignBlocks * kMaxBlock;
        if (tooFar) {
            // Too far off to catch up in one block: started again from here, or in the block
            // itself once the thread has missed too often (startLanes).
            ++alignAttempts_;
            release();
            return;
        }
        // Behind: what it would have played meanwhile is dropped, so that both lanes are at the
        // same frame when the crossfade starts and the position goes on without a jump.
        for (int64_t left = skip; left > 0;) {
            const int n = static_cast<int>(std::min<int64_t>(left, kMaxBlock));
            if (pull(lane, laneLeft_.data(), laneRight_.data(), n, k.bounds) < n) {
                break;  // the decoder is not there yet: what is there is as close as it gets
            }
            left -= n;
        }
    }
    release();
    alignAttempts_ = 0;
    if (audible_ && primed_) {
        crossfadeLeft_ = pendingCrossfade_;
        crossfadeLength_ = pendingCrossfade_;
    }
    active_ = 1 - active_;
    primed_ = true;
}

void Voice::retune(Lane& lane, const Block& k) {
    const bool pitchOnly = audible_ && k.moving && primed_ && !seekPending_ && !lane.direct &&
                           lane.pitchScale != k.pitchScale && lane.timeRatio == k.timeRatio &&
                           lane.cursor.direction == k.direction && lane.skipOutput == 0 &&
                           !lane.flushing;
    if (!pitchOnly) {
        return;
    }
    // The sound already stretched comes out at the new pitch, played out a little faster or
    // slower until the output lags the input by the new start delay instead of the old: the
    // difference is counted into the position over about one and a half old delays of output
    // from the frames already made (measured at octave and fifth changes up and down, it has
    // then come out within a few milliseconds), until an exact lane replaces this one.
    RubberBand::RubberBandStretcher& s = *lane.stretcher;
    const auto oldDelay = static_cast<double>(s.getStartDelay());
    s.setPitchScale(k.pitchScale);
    const auto newDelay = static_cast<double>(s.getStartDelay());
    const double reached = delayShift(lane);
    const double unreached = lane.shiftSettled + lane.shiftPending - reached;
    lane.shiftSettled = reached;
    lane.shiftPending = unreached + (oldDelay - newDelay) / lane.timeRatio;
    lane.shiftFrom = lane.outFrames;
    const double span = newDelay > oldDelay ? kLongerLagSpan : kShorterLagSpan;
    lane.shiftSpan = std::max<int64_t>(1, std::llround(span * oldDelay));
    lane.pitchScale = k.pitchScale;
    lane.retuned = true;
}

void Voice::switchInBlock(const Start& start, const Block& k) {
    // The new lane is the one heard from now on: a seam its reader passes is counted as it is.
    active_ = 1 - active_;
    Lane& next = lanes_[active_];
    prime(next, start);
    feed(next, audioScratch_, k.frames, k.bounds);
}

void Voice::startLanes(const Block& k) {
    adoptReadyLane(k);
    Lane& current = lanes_[active_];
    retune(current, k);
    // A stretcher at unity that could give way to a direct lane waits until a lane started at
    // the heard place would not read a seam that it has read already.
    const bool directChanged =
        current.direct != k.direct && (current.direct || (settled(current) && !current.retimed));
    const bool changed =
        seekPending_ || !primed_ || current.timeRatio != k.timeRatio ||
        current.pitchScale != k.pitchScale || current.cursor.direction != k.direction ||
        current.retuned || directChanged ||
        (current.flushing && !cursorAtBound(current.cursor.position, k.direction, k.bounds));
    if (!changed) {
        alignAttempts_ = 0;  // nothing waits for a lane any more
    }
    if (crossfadeLeft_ != 0 || !changed) {
        return;
    }
    Start start;
    start.direction = k.direction;
    start.timeRatio = k.timeRatio;
    start.pitchScale = k.pitchScale;
    start.direct = k.direct;
    start.bounds = k.bounds;
    const double here = primed_ ? heardPosition(current) : 0.0;
    if (audible_ && k.moving) {
        if (preparing_) {
            return;  // the lane being prepared comes first
        }
        if (seekPending_) {
            // A seek gives the old place up: the new one is started here, at once, and
            // crossfaded in over a few milliseconds. A jump has no continuity to keep.
            start.position = seekPosition_;
            seekPending_ = false;
            switchInBlock(start, k);
            crossfadeLeft_ = k.fade;
            crossfadeLength_ = k.fade;
            return;
        }
        // Out of a direct lane in its direction, for a change of speed, of pitch or both: there
        // is no sounding stretcher to retune, and the change is heard at once, at the price of a
        // stretcher's start in this block, as a seek pays. Into a direct lane, which costs
        // nothing to start. Or the preparing thread has missed the sounding lane too often in a
        // row to keep the change waiting on it. Started here, where the sound is heard.
        const bool outOfDirect = current.direct && current.cursor.direction == k.direction;
        if (k.direct || outOfDirect || alignAttempts_ >= kMaxAligns) {
            alignAttempts_ = 0;
            start.position = std::llround(here);
            switchInBlock(start, k);
            const int fade = k.direct ? k.switchFrames : k.onsetFrames;
            crossfadeLeft_ = fade;
            crossfadeLength_ = fade;
            return;
        }
        // A change of speed, pitch or direction, or a retuned lane to replace by an exact one:
        // the lane plays on while the preparing thread starts the other one, so the sound never
        // breaks up. That one starts where the sounding lane, at its own speed, will be when it
        // is ready, judged by how many blocks the last start took; the hand-over makes up for
        // a thread that is later or sooner than that.
        const double ahead = current.cursor.direction *
                             static_cast<double>(prepareBlocks_ * k.frames) / current.timeRatio;
        start.position = std::clamp<int64_t>(std::llround(here + ahead), 0, store_->lengthFrames());
        requestLane(start, k.onsetFrames);
        return;
    }
    if (k.moving || (!audible_ && k.speed > 0)) {
        // Silent (starting, or stopped with a rate to start at): nothing of this voice can
        // break up, so the lane is started here, at once. A lane still being prepared is given
        // up when it comes back.
        abandonPrepared_ = preparing_;
        start.position = seekPending_ ? seekPosition_ : std::llround(here);
        Lane& lane = lanes_[active_];
        prime(lane, start);
        feed(lane, audioScratch_, k.frames, k.bounds);
        primed_ = true;
        seekPending_ = false;
    }
}

}  // namespace rz::media
