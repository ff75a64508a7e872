// The count-in before a pass of the loop: the stretched sound is held (its lanes not pulled)
// while clicks or silence play, then comes back where it stopped. The hold before the first
// pass begins with the first block of a start; the one before each later pass where the lane's
// output reaches the seam that the reader planned it at. All on the audio thread, wait-free,
// except the setter.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "media/sound/voice.h"

namespace rz::media {
namespace {

constexpr double kClickSeconds = 0.03;    // each click's length
constexpr double kClickDecay = 0.006;     // its decay's time constant
constexpr double kClickHz = 1000.0;       // a beat
constexpr double kFirstClickHz = 1500.0;  // the first beat of a count-in, higher
constexpr float kClickLevel = 0.5F;

// A gain from 0 up to 1, or from 1 down, over `length` frames, applied to the first of them.
void fade(float* left, float* right, int frames, int length, bool up) {
    const int n = std::min(frames, length);
    for (int i = 0; i < n; ++i) {
        const float w = static_cast<float>(i + 1) / static_cast<float>(length + 1);
        const float g = up ? w : 1.0F - w;
        left[i] *= g;
        right[i] *= g;
    }
}

}  // namespace

void Voice::setCountIn(const QTCountIn& countIn) {
    countInEveryPass_.store(countIn.everyPass, std::memory_order_relaxed);
    countInClicks_.store(std::max(0, countIn.clicks), std::memory_order_relaxed);
    countInBeatSeconds_.store(std::max(0.0, countIn.beatSeconds), std::memory_order_relaxed);
    countInGapSeconds_.store(std::max(0.0, countIn.gapSeconds), std::memory_order_relaxed);
    countInKind_.store(static_cast<int>(countIn.kind), std::memory_order_relaxed);
}

void Voice::cancelCountIn() {
    holdLeft_ = 0;
    holdAtStream_ = -1;
    holdEnded_ = false;
}

void Voice::startHold(const Block& k, bool afterPass) {
    const auto kind = static_cast<QTCountIn::Kind>(countInKind_.load(std::memory_order_relaxed));
    holdDone_ = 0;
    holdGap_ = 0;
    if (kind == QTCountIn::Kind::kClicks) {
        holdBeat_ = std::max<int64_t>(
            1, std::llround(countInBeatSeconds_.load(std::memory_order_relaxed) * k.deviceRate));
        holdClicks_ = countInClicks_.load(std::memory_order_relaxed);
        // A rest after each pass, then the clicks; none before the first, which a start begins.
        if (afterPass) {
            holdGap_ =
                std::llround(countInGapSeconds_.load(std::memory_order_relaxed) * k.deviceRate);
        }
        holdLeft_ = holdGap_ + holdBeat_ * holdClicks_;
    } else if (kind == QTCountIn::Kind::kGap) {
        holdLeft_ = std::llround(countInGapSeconds_.load(std::memory_order_relaxed) * k.deviceRate);
        holdBeat_ = std::max<int64_t>(1, holdLeft_);
        holdClicks_ = 0;
    } else {
        holdLeft_ = 0;
    }
}

void Voice::writeHold(float* left, float* right, int frames, double deviceRate) {
    const auto clickFrames = static_cast<int64_t>(kClickSeconds * deviceRate);
    for (int i = 0; i < frames; ++i) {
        const int64_t at = holdDone_ + i - holdGap_;
        const int64_t beat = at / holdBeat_;
        const int64_t into = at % holdBeat_;
        float value = 0.0F;
        if (at >= 0 && beat < holdClicks_ && into < clickFrames) {
            const double t = static_cast<double>(into) / deviceRate;
            const double hz = beat == 0 ? kFirstClickHz : kClickHz;
            value = kClickLevel * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * t) *
                                                     std::exp(-t / kClickDecay));
        }
        left[i] = value;
        right[i] = value;
    }
    holdDone_ += frames;
    holdLeft_ -= frames;
}

bool Voice::mixCounted(float* left, float* right, int frames, const Block& k) {
    const bool counting = countInKind_.load(std::memory_order_relaxed) != 0;
    if (!counting) {
        started_ = false;
        cancelCountIn();
        mixLanes(left, right, frames, k.bounds);
        return false;
    }
    if ((!audible_ || started_) && k.bounds.looping && holdLeft_ == 0) {
        startHold(k, false);  // before the first pass of this start
    }
    started_ = false;
    const bool beginsHeld = holdLeft_ > 0;
    int done = 0;
    while (done < frames) {
        if (holdLeft_ > 0) {
            const auto n = static_cast<int>(std::min<int64_t>(frames - done, holdLeft_));
            writeHold(left + done, right + done, n, k.deviceRate);
            done += n;
            holdEnded_ = holdLeft_ == 0;
            continue;
        }
        int n = frames - done;
        bool reachesSeam = false;
        if (holdAtStream_ >= 0 && holdLane_ == active_) {
            const Lane& lane = lanes_[active_];
            const auto until = std::llround((holdAtStream_ - lane.outStream) * lane.timeRatio);
            if (until <= n) {
                n = static_cast<int>(std::max<int64_t>(0, until));
                reachesSeam = true;
            }
        } else {
            holdAtStream_ = -1;  // planned in a lane no longer heard
        }
        mixLanes(left + done, right + done, n, k.bounds);
        if (holdEnded_) {
            fade(left + done, right + done, n, k.fade, true);
            holdEnded_ = false;
        }
        if (reachesSeam) {
            const int m = std::min(n, k.fade);
            fade(left + done + n - m, right + done + n - m, m, m, false);
            holdAtStream_ = -1;
            startHold(k, true);
        }
        done += n;
    }
    return beginsHeld;
}

}  // namespace rz::media
