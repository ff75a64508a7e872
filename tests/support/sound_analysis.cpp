/*
 * Measures pitch, level, likeness, continuity and onsets in plain float samples, with no state
 * kept between calls. Raw device output is read from disk and split into two channels, and the
 * measurements then take one channel or a slice of it. Pitch rests on timed zero crossings, which
 * the search for a changed tone applies window by window. Missing or silent input yields a marker
 * value such as 0, -1 or kSilenceDb rather than an error.
 */
#include "support/sound_analysis.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

namespace rz::test {

// Channel 0 is the left one and any other number the right. The start is clipped first so that the
// subtraction cannot wrap: of 100 samples, 20 from 90 on give 10, and a start past the end gives
// none.
std::vector<float> StereoSound::slice(int channel, size_t from, size_t count) const {
    const std::vector<float>& samples = channel == 0 ? left : right;
    from = std::min(from, samples.size());
    count = std::min(count, samples.size() - from);
    return {samples.begin() + long(from), samples.begin() + long(from + count)};
}

StereoSound fromInterleaved(const std::vector<float>& interleaved, int sampleRate) {
    StereoSound sound;
    sound.sampleRate = sampleRate;
    // An odd last sample has no partner and is dropped.
    const size_t frames = interleaved.size() / 2;
    sound.left.resize(frames);
    sound.right.resize(frames);
    for (size_t i = 0; i < frames; ++i) {
        sound.left[i] = interleaved[2 * i];
        sound.right[i] = interleaved[2 * i + 1];
    }
    return sound;
}

StereoSound readDiskAudio(const std::string& path, int sampleRate, size_t fromFrame,
                          size_t frames) {
    constexpr size_t kFrameBytes = 2 * sizeof(float);
    std::ifstream in(path, std::ios::binary);
    in.seekg(0, std::ios::end);
    // tellg() gives -1 when the file could not be opened, which counts as an empty file here.
    const size_t total = size_t(std::max<std::streamoff>(0, in.tellg())) / kFrameBytes;
    fromFrame = std::min(fromFrame, total);
    // Clipping has to come before the buffer is sized, since the default of SIZE_MAX frames would
    // overflow when doubled.
    frames = std::min(frames, total - fromFrame);
    std::vector<float> interleaved(2 * frames);
    in.seekg(std::streamoff(fromFrame * kFrameBytes));
    in.read(reinterpret_cast<char*>(interleaved.data()), std::streamsize(frames * kFrameBytes));
    // Keeps just what was read, in whole frames: 20 bytes are 5 floats, of which 4 stay.
    interleaved.resize(size_t(std::max<std::streamsize>(0, in.gcount())) / sizeof(float) / 2 * 2);
    return fromInterleaved(interleaved, sampleRate);
}

size_t diskAudioFrames(const std::string& path) {
    std::error_code error;
    // With the error code a missing file counts as 0 frames instead of throwing, so a test can
    // poll before the file exists.
    const auto bytes = std::filesystem::file_size(path, error);
    return error ? 0 : size_t(bytes) / (2 * sizeof(float));
}

namespace {

// Upward zero crossings, interpolated between the samples either side. A crossing counts only
// after the signal has gone below -hysteresis since the last one, so that noise riding on a
// slow crossing is not counted twice.
std::vector<double> upwardCrossings(const float* x, size_t count) {
    float peak = 0.0f;
    for (size_t i = 0; i < count; ++i) {
        peak = std::max(peak, std::fabs(x[i]));
    }
    // Being relative to the peak, the threshold works alike for loud and quiet signals.
    const float hysteresis = peak * 0.05f;  // well above noise, well below a tone's swing
    std::vector<double> times;
    bool armed = false;
    for (size_t i = 1; i < count; ++i) {
        if (x[i - 1] < -hysteresis) {
            armed = true;
        }
        if (armed && x[i - 1] < 0.0f && x[i] >= 0.0f) {
            // A straight line between the two samples gives the crossing's time in samples: -0.2
            // at 10 and 0.6 at 11 cross at 10.25. The divisor is positive, as the first is below
            // zero and the second is not.
            times.push_back(double(i - 1) + double(-x[i - 1]) / double(x[i] - x[i - 1]));
            armed = false;
        }
    }
    return times;
}

double frequencyOf(const float* x, size_t count, int sampleRate) {
    const std::vector<double> times = upwardCrossings(x, count);
    if (times.size() < 2) {
        return 0.0;
    }
    // N crossings enclose N - 1 whole periods, and the partial ones at the ends are left out. Five
    // crossings spanning 400 samples at 44100 Hz give 441 Hz.
    return double(times.size() - 1) * sampleRate / (times.back() - times.front());
}

}  // namespace

double frequencyHz(const float* samples, size_t count, int sampleRate) {
    return frequencyOf(samples, count, sampleRate);
}

double frequencyHz(const std::vector<float>& samples, int sampleRate) {
    return frequencyOf(samples.data(), samples.size(), sampleRate);
}

// Positive when the measured tone is higher: 440 to 880 Hz is 1200. A measured 0, meaning no tone
// found, gives minus infinity.
double centsBetween(double expectedHz, double measuredHz) {
    return 1200.0 * std::log2(measuredHz / expectedHz);
}

double rmsDb(const float* samples, size_t count) {
    double sum = 0.0;
    for (size_t i = 0; i < count; ++i) {
        sum += double(samples[i]) * samples[i];
    }
    // The logarithm of zero is kept out here, as is a division by an empty count.
    if (count == 0 || sum == 0.0) {
        return kSilenceDb;
    }
    return 10.0 * std::log10(sum / double(count));
}

double rmsDb(const std::vector<float>& samples) {
    return rmsDb(samples.data(), samples.size());
}

double normalisedCorrelation(const std::vector<float>& a, const std::vector<float>& b, long lag) {
    double ab = 0.0, aa = 0.0, bb = 0.0;
    // Starting at -lag for a negative lag keeps b's index from going below 0: at lag -3, a[3] is
    // paired with b[0].
    for (long i = std::max(0L, -lag); i < long(a.size()) && i + lag < long(b.size()); ++i) {
        const double x = a[size_t(i)];
        const double y = b[size_t(i + lag)];
        ab += x * y;
        aa += x * x;
        bb += y * y;
    }
    // Silence on either side has no shape to compare and counts as 0.
    return aa > 0.0 && bb > 0.0 ? ab / std::sqrt(aa * bb) : 0.0;
}

BestLag bestLag(const std::vector<float>& a, const std::vector<float>& b, long maxLag) {
    // The start value lies below any possible correlation, so the first lag tried replaces it.
    // Among equal results the lowest lag wins.
    BestLag best{0, -2.0};
    for (long lag = -maxLag; lag <= maxLag; ++lag) {
        const double r = normalisedCorrelation(a, b, lag);
        if (r > best.correlation) {
            best = {lag, r};
        }
    }
    return best;
}

StepReport largestStep(const std::vector<float>& samples) {
    StepReport report;
    if (samples.size() < 2) {
        return report;
    }
    std::vector<float> steps(samples.size() - 1);
    for (size_t i = 1; i < samples.size(); ++i) {
        steps[i - 1] = std::fabs(samples[i] - samples[i - 1]);
        if (steps[i - 1] > report.largest) {
            report.largest = steps[i - 1];
            // The index is that of the sample after the step.
            report.at = i;
        }
    }
    // nth_element reorders the steps, so the largest and its place must be found first. Of 1000
    // steps this picks index 990 in sorted order; with 100 steps or fewer it picks the largest
    // itself, and the ratio is then 1 unless all steps are 0.
    const auto percentile = steps.begin() + long(steps.size() * 99 / 100);
    std::nth_element(steps.begin(), percentile, steps.end());
    report.typical = *percentile;
    return report;
}

size_t longestQuietRun(const std::vector<float>& samples, float threshold) {
    size_t longest = 0;
    size_t run = 0;
    for (float s : samples) {
        // A sample exactly at the threshold ends the run.
        run = std::fabs(s) < threshold ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

long onsetOfFrequency(const std::vector<float>& samples, int sampleRate, size_t from, double hz,
                      double toleranceHz, size_t windowFrames, size_t hopFrames) {
    constexpr int kSteadyWindows = 4;  // the match must hold, not be one lucky window
    auto matches = [&](size_t start) {
        // A window that would run past the end counts as no match. An onset therefore needs a
        // window and three hops of sound after it: 3584 frames for a window of 2048 and a hop of
        // 512.
        if (start + windowFrames > samples.size()) {
            return false;
        }
        const double f = frequencyOf(samples.data() + start, windowFrames, sampleRate);
        return std::fabs(f - hz) <= toleranceHz;
    };
    // hopFrames must be at least 1, or the search would not advance.
    for (size_t start = from; start + windowFrames <= samples.size(); start += hopFrames) {
        bool steady = true;
        for (int k = 0; k < kSteadyWindows && steady; ++k) {
            steady = matches(start + k * hopFrames);
        }
        if (steady) {
            return long(start);
        }
    }
    return -1;
}

long firstSampleAbove(const std::vector<float>& samples, size_t from, float threshold) {
    for (size_t i = from; i < samples.size(); ++i) {
        if (std::fabs(samples[i]) > threshold) {
            return long(i);
        }
    }
    return -1;
}

std::vector<long> onsetsAbove(const std::vector<float>& samples, float threshold, size_t skip) {
    std::vector<long> found;
    // After a hit at 1000 with a skip of 500 the search resumes at 1500, so a sound still above
    // the threshold there is listed again. The skip must be at least 1, or the same sample would
    // be found forever.
    for (long at = firstSampleAbove(samples, 0, threshold); at >= 0;
         at = firstSampleAbove(samples, size_t(at) + skip, threshold)) {
        found.push_back(at);
    }
    return found;
}

}  // namespace rz::test

namespace rz::test {

double toneDb(const std::vector<float>& samples, int sampleRate, double hz) {
    double re = 0.0;
    double im = 0.0;
    double weights = 0.0;
    const size_t n = samples.size();
    for (size_t i = 0; i < n; ++i) {
        // The Hann weight falls to zero at the edges, so hz need not fit a whole number of periods
        // into the samples.
        const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / double(n));
        const double phase = 2 * std::numbers::pi * hz * double(i) / sampleRate;
        re += w * samples[i] * std::cos(phase);
        im += w * samples[i] * std::sin(phase);
        weights += w;
    }
    // The length of the (re, im) pair does not depend on the sine's phase. A real sine yields half
    // its amplitude times the weights, hence the 2: an amplitude of 0.5 comes out as about -6.02
    // dB. No samples, or a single one, leave the weights at 0 and give kSilenceDb.
    const double amplitude = weights > 0.0 ? 2.0 * std::hypot(re, im) / weights : 0.0;
    return amplitude > 0.0 ? 20.0 * std::log10(amplitude) : kSilenceDb;
}

}  // namespace rz::test
