// Real-time code: `process` and what it calls run on the audio thread (or the export's worker)
// and allocate nothing, take no lock and do no I/O. Only the constructor and the destructor take
// the planner's lock.

#include "media/sound/pan_isolator.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

namespace rz::media {
namespace {

// FFTW's planner (making and destroying plans) is not thread-safe; executing a plan is. Every
// isolator of the process plans under this one lock: voices are made on the GUI thread and
// exports on their workers at the same time.
std::mutex& plannerLock() {
    static std::mutex lock;
    return lock;
}

// Hann windows on analysis and synthesis at a hop of a quarter add up to 1.5 everywhere; the
// inverse transform also scales by the size.
constexpr double kOverlapAddScale = 1.0 / (1.5 * PanIsolator::kFftSize);
// Below this a bin holds no sound to place.
constexpr double kSilentBin = 1e-12;

}  // namespace

struct PanIsolator::Plans {
    double* time = nullptr;
    std::array<fftw_complex*, kChannels> spectrum{};
    fftw_plan forward = nullptr;
    fftw_plan inverse = nullptr;

    Plans() {
        const std::lock_guard lock(plannerLock());
        time = fftw_alloc_real(kFftSize);
        for (fftw_complex*& s : spectrum) {
            s = fftw_alloc_complex(kBins);
        }
        // Estimated, not measured: measuring would run transforms for seconds at each voice.
        forward = fftw_plan_dft_r2c_1d(kFftSize, time, spectrum[0], FFTW_ESTIMATE);
        inverse = fftw_plan_dft_c2r_1d(kFftSize, spectrum[0], time, FFTW_ESTIMATE);
    }
    ~Plans() {
        const std::lock_guard lock(plannerLock());
        fftw_destroy_plan(forward);
        fftw_destroy_plan(inverse);
        for (fftw_complex* s : spectrum) {
            fftw_free(s);
        }
        fftw_free(time);
    }
    Plans(const Plans&) = delete;
    Plans& operator=(const Plans&) = delete;
};

PanIsolator::PanIsolator() : plans_(std::make_unique<Plans>()) {
    for (int i = 0; i < kFftSize; ++i) {
        // Periodic, so that the overlapped windows add up exactly.
        window_[i] = 0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * i / kFftSize));
    }
    for (int c = 0; c < kChannels; ++c) {
        in_[c].assign(kFftSize, 0.0);
        accumulated_[c].assign(kFftSize, 0.0);
        out_[c].assign(kHop, 0.0F);
    }
    gains_.assign(kBins, 1.0F);
    target_.assign(kBins, 1.0F);
}

PanIsolator::~PanIsolator() = default;

float PanIsolator::gainAt(float place, const Setting& setting) {
    if (setting.mode == IsolationSettings::Pan::kOff) {
        return 1.0F;
    }
    const float span =
        kNarrowestSpan + std::clamp(setting.width, 0.0F, 1.0F) * (1 - kNarrowestSpan);
    const float half = span / 2;
    const float d = std::fabs(place - setting.position);
    // Wholly inside within half the span, wholly outside past it, a raised cosine between.
    float inside = 1.0F;
    if (d >= span) {
        inside = 0.0F;
    } else if (d > half) {
        inside = 0.5F * (1.0F + std::cos(std::numbers::pi_v<float> * (d - half) / half));
    }
    return setting.mode == IsolationSettings::Pan::kKeep ? inside : 1.0F - inside;
}

void PanIsolator::computeGains(double sampleRate) {
    const fftw_complex* left = plans_->spectrum[0];
    const fftw_complex* right = plans_->spectrum[1];
    const double binHz = sampleRate / kFftSize;
    for (int k = 0; k < kBins; ++k) {
        const double ml = std::hypot(left[k][0], left[k][1]);
        const double mr = std::hypot(right[k][0], right[k][1]);
        if (k * binHz < setting_.keepBelowHz || ml + mr < kSilentBin) {
            target_[k] = 1.0F;
            continue;
        }
        const auto place = static_cast<float>(std::atan2(mr, ml) * 4.0 / std::numbers::pi - 1.0);
        target_[k] = gainAt(place, setting_);
    }
    if (easeLeft_ > 0) {
        for (int k = 0; k < kBins; ++k) {
            gains_[k] += (target_[k] - gains_[k]) / static_cast<float>(easeLeft_);
        }
        --easeLeft_;
    } else {
        std::copy(target_.begin(), target_.end(), gains_.begin());
    }
}

void PanIsolator::transformFrame(double sampleRate) {
    Plans& p = *plans_;
    for (int c = 0; c < kChannels; ++c) {
        for (int i = 0; i < kFftSize; ++i) {
            p.time[i] = in_[c][i] * window_[i];
        }
        fftw_execute_dft_r2c(p.forward, p.time, p.spectrum[c]);
    }
    computeGains(sampleRate);
    for (int c = 0; c < kChannels; ++c) {
        fftw_complex* s = p.spectrum[c];
        for (int k = 0; k < kBins; ++k) {
            s[k][0] *= gains_[k];
            s[k][1] *= gains_[k];
        }
        fftw_execute_dft_c2r(p.inverse, s, p.time);
        std::vector<double>& acc = accumulated_[c];
        for (int i = 0; i < kFftSize; ++i) {
            acc[i] += p.time[i] * window_[i] * kOverlapAddScale;
        }
        for (int i = 0; i < kHop; ++i) {
            out_[c][i] = static_cast<float>(acc[i]);
        }
        std::copy(acc.begin() + kHop, acc.end(), acc.begin());
        std::fill(acc.end() - kHop, acc.end(), 0.0);
    }
}

void PanIsolator::process(float* interleaved, int frames, const Setting& setting, double sampleRate,
                          bool immediate) {
    const bool wantOn = setting.mode != IsolationSettings::Pan::kOff;
    if (wantOn) {
        if (state_ == State::kOff) {
            for (std::vector<double>& acc : accumulated_) {
                std::fill(acc.begin(), acc.end(), 0.0);
            }
            state_ = immediate ? State::kOn : State::kFilling;
            latency_ = immediate ? kLatencyFrames : 0;
            stateFrames_ = 0;
            easeLeft_ = 0;
            setting_ = setting;
        } else if (state_ == State::kFadingOut) {
            // Back the way it came, from where the fade is.
            state_ = State::kFadingIn;
            stateFrames_ = kSwitchFrames - stateFrames_;
        }
        if (!(setting == setting_)) {
            setting_ = setting;
            easeLeft_ = kEaseFrames;
        }
    } else if (state_ == State::kFilling || (immediate && state_ != State::kOff)) {
        state_ = State::kOff;
        latency_ = 0;
    } else if (state_ == State::kOn || state_ == State::kFadingIn) {
        stateFrames_ = state_ == State::kOn ? 0 : kSwitchFrames - stateFrames_;
        state_ = State::kFadingOut;
    }

    for (int i = 0; i < frames; ++i) {
        float wet[kChannels];
        for (int c = 0; c < kChannels; ++c) {
            in_[c][fill_] = interleaved[i * kChannels + c];
            wet[c] = out_[c][fill_ - kFirstFill];
        }
        float toWet = 0.0F;
        switch (state_) {
            case State::kOff:
            case State::kFilling:
                break;
            case State::kOn:
                toWet = 1.0F;
                break;
            case State::kFadingIn:
                toWet = static_cast<float>(stateFrames_ + 1) / kSwitchFrames;
                break;
            case State::kFadingOut:
                toWet = 1.0F - static_cast<float>(stateFrames_ + 1) / kSwitchFrames;
                break;
        }
        if (toWet > 0.0F) {
            for (int c = 0; c < kChannels; ++c) {
                float& sample = interleaved[i * kChannels + c];
                sample += toWet * (wet[c] - sample);
            }
        }
        if (++fill_ == kFftSize) {
            if (state_ != State::kOff) {
                transformFrame(sampleRate);
            }
            for (std::vector<double>& in : in_) {
                std::copy(in.begin() + kHop, in.end(), in.begin());
            }
            fill_ = kFirstFill;
        }
        if (state_ == State::kOff || state_ == State::kOn) {
            continue;
        }
        ++stateFrames_;
        if (state_ == State::kFilling && stateFrames_ >= kLatencyFrames) {
            state_ = State::kFadingIn;
            stateFrames_ = 0;
        } else if (state_ == State::kFadingIn || state_ == State::kFadingOut) {
            // What is heard is counted as the louder of the two from the fade's middle on.
            const bool pastMiddle = stateFrames_ >= kSwitchFrames / 2;
            const bool wetHeard = (state_ == State::kFadingIn) == pastMiddle;
            latency_ = wetHeard ? kLatencyFrames : 0;
            if (stateFrames_ >= kSwitchFrames) {
                state_ = state_ == State::kFadingIn ? State::kOn : State::kOff;
                stateFrames_ = 0;
            }
        }
    }
}

}  // namespace rz::media
