#include "media/sound/metronome.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rz::media {
namespace {

constexpr double kClickSeconds = 0.03;  // each click's length
constexpr double kClickDecay = 0.006;   // its decay's time constant
constexpr double kBeatHz = 1000.0;
constexpr double kDownbeatHz = 1500.0;  // higher, and louder
constexpr float kBeatGain = 0.6F;

}  // namespace

Metronome::~Metronome() {
    collect();
    Beats* waiting = nullptr;
    while (incoming_.pop(&waiting)) {
        delete waiting;
    }
    delete beats_;
}

bool Metronome::setBeats(std::unique_ptr<Beats> beats) {
    collect();
    Beats* sent = beats.get();
    if (!incoming_.push(sent)) {
        return false;
    }
    beats.release();  // the audio thread's now, until it comes back through retired_
    return true;
}

void Metronome::collect() {
    Beats* gone = nullptr;
    while (retired_.pop(&gone)) {
        delete gone;
    }
}

void Metronome::takeNewBeats() {
    Beats* next = nullptr;
    while (incoming_.pop(&next)) {
        // The queue back holds as many as the one in: there is always room.
        if (beats_ != nullptr) {
            retired_.push(beats_);
        }
        beats_ = next;
    }
}

void Metronome::startClick(double frame, std::size_t beat) {
    const auto offset = static_cast<long>(beat) - beats_->firstDownbeat;
    newAccent_ = beats_->beatsPerBar > 0 && offset >= 0 && offset % beats_->beatsPerBar == 0;
    newAt_ = std::llround(std::max(0.0, frame));
    newClick_ = true;
}

void Metronome::clickBetween(double a, double b, int direction, double startFrame,
                             double perFrame) {
    const std::vector<double>& beats = beats_->frames;
    if (perFrame <= 0) {
        return;
    }
    if (direction > 0) {
        auto it = std::lower_bound(beats.begin(), beats.end(), a);
        for (; it != beats.end() && *it < b; ++it) {
            startClick(startFrame + (*it - a) / perFrame,
                       static_cast<std::size_t>(it - beats.begin()));
        }
    } else {
        auto it = std::upper_bound(beats.begin(), beats.end(), a);
        while (it != beats.begin() && *(it - 1) > b) {
            --it;
            startClick(startFrame + (a - *it) / perFrame,
                       static_cast<std::size_t>(it - beats.begin()));
        }
    }
}

void Metronome::mix(float* out, int frames, const Span& span, double deviceRate) {
    takeNewBeats();
    const bool on = on_.load(std::memory_order_relaxed);
    if (!on) {
        sounding_ = false;
        return;
    }
    const float level = level_.load(std::memory_order_relaxed);
    newClick_ = false;
    if (beats_ != nullptr && !beats_->frames.empty()) {
        const double moved = (span.to - span.from) * span.direction;
        const double expected = span.perFrame * frames;
        if (moved >= 0 && moved <= 2 * expected + 1) {
            clickBetween(span.from, span.to, span.direction, 0.0, span.perFrame);
        } else if (span.looping && moved < 0) {
            // Across the seam: to the end of the pass, then from the other end on. Anything
            // else that goes back (a seek) clicks nothing in its block.
            const double end = span.direction > 0 ? span.hi : span.lo;
            const double start = span.direction > 0 ? span.lo : span.hi;
            const double before = std::abs(end - span.from) / span.perFrame;
            const double after = std::abs(span.to - start);
            if (std::abs(end - span.from) + after <= 2 * expected + 1) {
                clickBetween(span.from, end, span.direction, 0.0, span.perFrame);
                clickBetween(start, span.to, span.direction, before, span.perFrame);
            }
        }
    }
    const auto clickFrames = static_cast<int64_t>(kClickSeconds * deviceRate);
    const auto write = [&](int64_t from, int64_t until, int64_t into, bool accent) {
        const double hz = accent ? kDownbeatHz : kBeatHz;
        const float gain = level * (accent ? 1.0F : kBeatGain);
        for (int64_t i = from; i < until && into < clickFrames; ++i, ++into) {
            const double t = static_cast<double>(into) / deviceRate;
            const auto value = gain * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * t) *
                                                         std::exp(-t / kClickDecay));
            out[2 * i] += value;
            out[2 * i + 1] += value;
        }
    };
    // One click at a time: a new one cuts the one sounding short (beats closer than a click's
    // length are too fast to tell apart anyway).
    const int64_t startsAt = newClick_ ? std::min<int64_t>(newAt_, frames - 1) : frames;
    if (sounding_) {
        write(0, startsAt, clickFrame_, clickAccent_);
        clickFrame_ += startsAt;
        sounding_ = clickFrame_ < clickFrames;
    }
    if (newClick_) {
        write(startsAt, frames, 0, newAccent_);
        clickFrame_ = frames - startsAt;
        clickAccent_ = newAccent_;
        sounding_ = clickFrame_ < clickFrames;
    }
}

}  // namespace rz::media
