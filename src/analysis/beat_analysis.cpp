/*
 * Streams the decoded samples straight into a BeatTracker, so the whole sound is never gathered
 * here, and asks for the grid once decoding has succeeded.
 */
#include "analysis/beat_analysis.h"

#include "analysis/beat_tracker.h"
#include "analysis/mono_decoding.h"

namespace rz::analysis {
namespace {

// What the decoding's share of the work is told as; the tracking after it takes the rest.
constexpr double kDecodingShare = 0.9;

}  // namespace

BeatAnalysis analyseBeats(const std::string& path, const std::function<void(double)>& progress,
                          const std::atomic<bool>* cancel) {
    BeatTracker tracker(BeatTracker::kPreferredRate);
    MonoDecoding how;
    how.take = [&tracker](const float* samples, std::size_t count) {
        tracker.push(samples, count);
    };
    if (progress) {
        // Scaled so that tracking has room left: 0.5 of the decoding is told as 0.45.
        how.progress = [&progress](double done) { progress(done * kDecodingShare); };
    }
    how.cancel = cancel;
    const MonoDecodingResult decoded = decodeMono(path, BeatTracker::kPreferredRate, how);
    BeatAnalysis result;
    result.cancelled = decoded.cancelled;
    result.error = decoded.error;
    if (!decoded.decoded) {
        return result;
    }
    if (progress) {
        progress(kDecodingShare);
    }
    // Tracking does not look at `cancel`: set from here on, it no longer stops the work or marks
    // the result cancelled.
    result.grid = tracker.finish();
    result.analysed = true;
    if (progress) {
        progress(1.0);
    }
    return result;
}

}  // namespace rz::analysis
