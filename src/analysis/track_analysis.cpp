#include "analysis/track_analysis.h"

#include <algorithm>
#include <cstddef>

#include <dsp/rateconversion/Decimator.h>

#include "analysis/beat_tracker.h"
#include "analysis/harmony/chroma_frames.h"
#include "analysis/harmony/key_detector.h"
#include "analysis/harmony/tuning_estimate.h"
#include "analysis/mono_decoding.h"

namespace rz::analysis {
namespace {

// The chroma looks no higher than C7 (2.1 kHz), so the sound is kept at a quarter of the
// tracker's rate: an hour is then 160 MB rather than 640.
constexpr int kKeptFactor = 4;
constexpr int kKeptRate = BeatTracker::kPreferredRate / kKeptFactor;
constexpr std::size_t kBlock = 4096;  // the decimator's input block, a multiple of the factor

// The decoded sound at the kept rate, through QM DSP's anti-aliasing decimator a block at a
// time.
class KeptSound {
public:
    KeptSound() : decimator_(kBlock, kKeptFactor) { block_.reserve(kBlock); }

    void push(const float* samples, std::size_t count) {
        for (std::size_t i = 0; i < count;) {
            const std::size_t take = std::min(count - i, kBlock - block_.size());
            block_.insert(block_.end(), samples + i, samples + i + take);
            i += take;
            if (block_.size() == kBlock) {
                flush(kBlock);
            }
        }
    }
    std::vector<float> finish() {
        const std::size_t left = block_.size();
        if (left > 0) {
            block_.resize(kBlock, 0.0f);
            flush(left);
        }
        return std::move(kept_);
    }

private:
    void flush(std::size_t real) {
        const std::size_t start = kept_.size();
        kept_.resize(start + kBlock / kKeptFactor);
        decimator_.process(block_.data(), kept_.data() + start);
        kept_.resize(start + real / kKeptFactor);  // the padding of the last block dropped
        block_.clear();
    }

    Decimator decimator_;
    std::vector<float> block_;
    std::vector<float> kept_;
};

// The stretches a chord each, from the grid's starts; the sound before the first (an upbeat, or
// a beat the tracker missed) is a stretch of its own, so that every moment has its chord.
std::vector<double> fromTheStart(std::vector<double> starts) {
    constexpr double kNearTheStart = 0.05;  // seconds: shorter than any beat
    if (!starts.empty() && starts.front() > kNearTheStart) {
        starts.insert(starts.begin(), 0.0);
    }
    return starts;
}

// What the decoding's share of the work is told as; the tracking and harmony take the rest.
constexpr double kDecodingShare = 0.85;

}  // namespace

TrackAnalysis analyseTrack(const std::string& path, const std::function<void(double)>& progress,
                           const std::atomic<bool>* cancel) {
    BeatTracker tracker(BeatTracker::kPreferredRate);
    KeptSound kept;
    MonoDecoding how;
    how.take = [&tracker, &kept](const float* samples, std::size_t count) {
        tracker.push(samples, count);
        kept.push(samples, count);
    };
    if (progress) {
        how.progress = [&progress](double done) { progress(done * kDecodingShare); };
    }
    how.cancel = cancel;
    const MonoDecodingResult decoded = decodeMono(path, BeatTracker::kPreferredRate, how);
    TrackAnalysis result;
    result.beats.cancelled = decoded.cancelled;
    result.beats.error = decoded.error;
    if (!decoded.decoded) {
        return result;
    }
    result.beats.grid = tracker.finish();
    result.beats.analysed = true;
    if (progress) {
        progress(kDecodingShare);
    }
    const std::vector<float> mono = kept.finish();
    harmony::HarmonyAnalysis& found = result.harmony;
    found.tuningCents = harmony::estimateTuningCents(mono, kKeptRate);
    const harmony::ChromaFrames frames(mono, kKeptRate, found.tuningCents.value_or(0.0));
    found.key = harmony::detectKey(frames);
    const BeatGrid& grid = result.beats.grid;
    found.chords = harmony::detectChords(frames, fromTheStart(grid.beats));
    const std::vector<double> bars = grid.downbeats();
    if (!bars.empty()) {
        result.barChords = harmony::detectChords(frames, fromTheStart(bars));
    }
    if (progress) {
        progress(1.0);
    }
    return result;
}

}  // namespace rz::analysis
