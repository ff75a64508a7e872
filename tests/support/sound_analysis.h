#pragma once

// Measurements of sound for tests and benchmarks: what reached the device (SDL's disk driver
// writes it as raw interleaved 32-bit floats) is read back and measured for pitch, level,
// likeness to a reference, continuity and where it changed.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rz::test {

// Interleaved stereo frames as the device got them.
struct StereoSound {
    int sampleRate = 0;
    std::vector<float> left;
    std::vector<float> right;

    size_t frames() const { return left.size(); }
    double seconds() const { return sampleRate > 0 ? double(frames()) / sampleRate : 0.0; }
    // Frames [from, from + count) of one channel (clipped to what there is).
    std::vector<float> slice(int channel, size_t from, size_t count) const;
};

// SDL's disk driver output: raw float32 interleaved stereo at `sampleRate`, from frame
// `fromFrame` on, at most `frames` of them (the file may still be growing).
StereoSound readDiskAudio(const std::string& path, int sampleRate, size_t fromFrame = 0,
                          size_t frames = SIZE_MAX);
// Whole stereo frames in such a file so far.
size_t diskAudioFrames(const std::string& path);
StereoSound fromInterleaved(const std::vector<float>& interleaved, int sampleRate);

// The frequency of a steady tone, from the interpolated times of its upward zero crossings over
// the whole stretch (with hysteresis against noise near zero). Over a second of a clean tone
// this is precise to a small fraction of a cent. 0 when there are fewer than two crossings.
double frequencyHz(const std::vector<float>& samples, int sampleRate);
double frequencyHz(const float* samples, size_t count, int sampleRate);

// 1200 * log2(measured / expected).
double centsBetween(double expectedHz, double measuredHz);

// Level of the mean square in dB of full scale (a full-scale sine is -3.01); `kSilenceDb` when
// every sample is zero.
constexpr double kSilenceDb = -200.0;
double rmsDb(const std::vector<float>& samples);
double rmsDb(const float* samples, size_t count);

// The amplitude in dB (a full-scale sine is 0) of the sine at `hz` within the samples, from
// one Hann-windowed Fourier coefficient at that frequency: other tones a few tens of Hz away
// and more hardly count. `kSilenceDb` when there is none at all.
double toneDb(const std::vector<float>& samples, int sampleRate, double hz);

// Normalised cross-correlation of `a` and `b` at a lag of `lag` samples of b against a
// (b[i + lag] against a[i]), over the samples they share: 1 for the same shape at any level.
double normalisedCorrelation(const std::vector<float>& a, const std::vector<float>& b,
                             long lag = 0);
struct BestLag {
    long lag = 0;
    double correlation = 0.0;
};
// The lag in -maxLag..maxLag where they correlate best.
BestLag bestLag(const std::vector<float>& a, const std::vector<float>& b, long maxLag);

// The largest sample-to-sample step and where it is, against the signal's own steps (the 99th
// percentile of their sizes): a click or a seam shows as a ratio well above 1, a clean tone or
// a smooth ramp near 1.
struct StepReport {
    double largest = 0.0;
    size_t at = 0;
    double typical = 0.0;
    double ratio() const { return typical > 0.0 ? largest / typical : 0.0; }
};
StepReport largestStep(const std::vector<float>& samples);

// The longest run of samples whose size stays below `threshold` (a gap in a tone).
size_t longestQuietRun(const std::vector<float>& samples, float threshold);

// The first frame at or after `from` where the tone's frequency, measured over windows of
// `windowFrames` moved by `hopFrames`, is within `toleranceHz` of `hz` and stays so for the
// next three windows: where a changed tone (a pitch change, a seek to a place of another
// frequency) is first heard. The window's start is reported; -1 when it never is.
long onsetOfFrequency(const std::vector<float>& samples, int sampleRate, size_t from, double hz,
                      double toleranceHz, size_t windowFrames, size_t hopFrames);

// The first frame at or after `from` whose size is above `threshold` (the first sound after
// silence); -1 when there is none.
long firstSampleAbove(const std::vector<float>& samples, size_t from, float threshold);
// Where each sound first rises above `threshold`, a sound taken to last `skip` samples.
std::vector<long> onsetsAbove(const std::vector<float>& samples, float threshold, size_t skip);

}  // namespace rz::test
