#pragma once

// What the waveform reads of the playing store: its rate and length, and for the closest zoom
// a copy of what it holds. Kept this narrow so that the store behind it may decode in any order.

#include <cstdint>
#include <memory>

namespace rz::media {

class PcmStore;

class DecodedFrames {
public:
    // Any thread but the audio thread. Keeps the store alive.
    explicit DecodedFrames(std::shared_ptr<const PcmStore> store);

    // Any thread; wait-free.
    int sampleRate() const;
    int64_t lengthFrames() const;  // the track's length as best known
    // Any thread; wait-free. Copies interleaved stereo frames [from, from + frames) that are in
    // RAM and returns how many were copied, from the start: fewer where the store holds none.
    // For drawing the closest zoom.
    int64_t copyAtHand(int64_t from, float* out, int64_t frames) const;

private:
    std::shared_ptr<const PcmStore> store_;
};

}  // namespace rz::media
