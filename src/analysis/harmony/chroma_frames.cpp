#include "analysis/harmony/chroma_frames.h"

#include <base/Pitch.h>
#include <dsp/chromagram/Chromagram.h>
#include <dsp/rateconversion/Decimator.h>

#include <algorithm>
#include <cmath>

namespace rz::harmony {
namespace {

// C3: a frame of 0.74 s. The bass below it is heard through its harmonics, as a lower start would
// double the frame and blur the chords of short beats.
constexpr int kLowestNote = 48;
constexpr int kHighestNote = 96;             // C7: above it lie mostly harmonics and cymbals
constexpr double kKernelThreshold = 0.0054;  // the library's own sparseness for its kernels
constexpr int kMinimumRate = 8000;
// Three bins a semitone: with one, each note shows at half its strength in the classes either
// side (the bins are as wide as they are apart) and a triad reads as a seventh chord.
constexpr int kBinsPerOctave = 36;

// The decimation that brings the rate nearest 11025 Hz from above: C7 lies well below the
// Nyquist frequency there, and the constant-Q frame stays a few thousand samples.
int decimationFor(int sampleRate) {
    int factor = 1;
    while (factor < Decimator::getHighestSupportedFactor() && sampleRate / (factor * 2) >= 11025) {
        factor *= 2;
    }
    return factor;
}

std::vector<double> decimated(const std::vector<float>& mono, int factor) {
    if (factor == 1) {
        return {mono.begin(), mono.end()};
    }
    constexpr int kBlock = 4096;
    Decimator decimator(kBlock * factor, factor);
    std::vector<double> in(size_t(kBlock * factor));
    std::vector<double> out(mono.size() / size_t(factor) + kBlock);
    size_t written = 0;
    for (size_t at = 0; at < mono.size(); at += in.size()) {
        const size_t count = std::min(in.size(), mono.size() - at);
        std::fill(std::copy(mono.begin() + long(at), mono.begin() + long(at + count), in.begin()),
                  in.end(), 0.0);
        decimator.process(in.data(), out.data() + written);
        written += kBlock;
    }
    out.resize(mono.size() / size_t(factor));
    return out;
}

}  // namespace

ChromaFrames::ChromaFrames(const std::vector<float>& mono, int sampleRate, double tuningCents) {
    if (sampleRate < kMinimumRate || mono.empty()) {
        return;
    }
    const int factor = decimationFor(sampleRate);
    const std::vector<double> sound = decimated(mono, factor);
    const float concertA = float(440.0 * std::pow(2.0, tuningCents / 1200.0));
    ChromaConfig config;
    config.FS = unsigned(sampleRate / factor);
    config.min = Pitch::getFrequencyForPitch(kLowestNote, 0, concertA);
    config.max = Pitch::getFrequencyForPitch(kHighestNote, 0, concertA);
    config.BPO = kBinsPerOctave;
    config.CQThresh = kKernelThreshold;
    config.normalise = MathUtilities::NormaliseNone;
    Chromagram chromagram(config);

    const size_t frameSize = chromagram.getFrameSize();
    const size_t hop = chromagram.getHopSize();
    const double rate = double(sampleRate) / factor;
    hopSeconds_ = hop / rate;
    firstTime_ = frameSize / 2.0 / rate;
    std::vector<double> frame(frameSize);
    for (size_t start = 0; start + frameSize <= sound.size() || start == 0; start += hop) {
        const size_t count = std::min(frameSize, sound.size() - start);
        std::fill(std::copy_n(sound.begin() + long(start), count, frame.begin()), frame.end(), 0.0);
        double squares = 0.0;
        for (double x : frame) {
            squares += x * x;
        }
        // The library's kernels are centred in the frame: without the frame turned by half its
        // length, their phase is wrong and a 440 Hz sine reads as Ab and Bb instead of A.
        std::rotate(frame.begin(), frame.begin() + long(frameSize / 2), frame.end());
        const double* chroma = chromagram.process(frame.data());
        Chroma values;
        for (int pc = 0; pc < 12; ++pc) {  // the bin of each note and those a third either side
            values[size_t(pc)] = chroma[(3 * pc + kBinsPerOctave - 1) % kBinsPerOctave] +
                                 chroma[3 * pc] + chroma[3 * pc + 1];
        }
        frames_.push_back(values);
        power_.push_back(squares / double(frameSize));
        if (count < frameSize) {
            break;
        }
    }
}

std::pair<int, int> ChromaFrames::framesIn(double from, double to) const {
    if (frames_.empty() || hopSeconds_ <= 0.0) {
        return {0, 0};
    }
    // In doubles until clamped, so that a time far past the end does not overflow an int.
    const auto index = [this](double t) {
        return int(std::clamp(std::ceil((t - firstTime_) / hopSeconds_), 0.0, double(size())));
    };
    const int first = index(from);
    const int end = index(to);
    return {first, std::max(first, end)};
}

Chroma ChromaFrames::sum(double from, double to) const {
    Chroma total{};
    const auto [first, end] = framesIn(from, to);
    for (int i = first; i < end; ++i) {
        for (int pc = 0; pc < 12; ++pc) {
            total[size_t(pc)] += frames_[size_t(i)][size_t(pc)];
        }
    }
    return total;
}

double ChromaFrames::soundingShare(double from, double to, double floor) const {
    const auto [first, end] = framesIn(from, to);
    const long sounding = std::count_if(power_.begin() + first, power_.begin() + end,
                                        [floor](double p) { return p > floor; });
    return end > first ? double(sounding) / (end - first) : 0.0;
}

double ChromaFrames::loudestPower() const {
    return power_.empty() ? 0.0 : *std::max_element(power_.begin(), power_.end());
}

}  // namespace rz::harmony
