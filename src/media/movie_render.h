#pragma once

// The sound of a track as the player plays it at one setting, rendered offline: decoded again
// from the file, reversed for a negative rate, stretched and pitch-shifted by Rubber Band in its
// offline mode (the whole track studied before it is processed, which a real-time stretcher
// cannot do), then bass and treble, balance and gain. The result is the sound a written movie
// carries, at the file's own sample rate.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace rz::media {

// What the player applies to a movie now: everything that a written movie bakes in.
struct RenderSettings {
    float rate = 1.0F;        // signed speed; negative writes the track reversed
    float pitchCents = 0.0F;  // pitch shift, independent of the speed
    int bass = 128;           // the 0..256 tone scale, 128 flat
    int treble = 128;
    float balance = 0.0F;  // -1 left only, 0 both, 1 right only
    float gain = 1.0F;     // 0..1, the movie's volume (0 when muted)
};

struct RenderedSound {
    int sampleRate = 0;
    std::vector<float> interleaved;  // stereo
    std::string error;               // empty on success
    bool noSoundTrack = false;       // the error is that the file has no sound at all

    int64_t frames() const { return static_cast<int64_t>(interleaved.size() / 2); }
};

// Any thread (the writer's worker). Reports progress 0..1 through `progress` and gives up with
// an error when `cancelled` becomes true. A file without sound gives an error.
RenderedSound renderSound(const std::string& path, const RenderSettings& settings,
                          const std::function<void(double)>& progress,
                          const std::atomic<bool>& cancelled);

// Any thread. Bass, treble, balance and gain applied in place to interleaved stereo, exactly as
// the voice applies them (the shelves of ToneFilter, the balance law of the voice).
void applyToneAndGain(std::vector<float>& interleaved, int sampleRate,
                      const RenderSettings& settings);

}  // namespace rz::media
