#pragma once

// What is read of a track's decoded sound by those that only look at it (the peaks builder and
// the waveform's closest zoom): which frames are decoded so far, and a copy of some of them.
// Kept this narrow so that the store behind it may decode in any order.

#include <cstdint>
#include <memory>

namespace rz::media {

class PcmStore;

class DecodedFrames {
public:
    struct Run {
        int64_t begin = 0;
        int64_t end = 0;  // empty when begin == end
    };

    // Any thread but the audio thread. Keeps the store alive.
    explicit DecodedFrames(std::shared_ptr<const PcmStore> store);

    // Any thread; wait-free.
    int sampleRate() const;
    int64_t lengthFrames() const;  // the track's length as best known
    bool isFinished() const;       // no more frames will be decoded
    // The first run of decoded frames that starts at or after `from`; empty when none is yet.
    Run decodedRunFrom(int64_t from) const;
    // Copies interleaved stereo frames [from, from + frames) and returns how many were copied,
    // from the start: fewer when the range reaches frames not decoded. May read a file: for
    // the builder's thread, never the GUI thread.
    int64_t copy(int64_t from, float* out, int64_t frames) const;
    // Any thread; wait-free. As copy(), but only what is in RAM: for drawing.
    int64_t copyAtHand(int64_t from, float* out, int64_t frames) const;

private:
    std::shared_ptr<const PcmStore> store_;
};

}  // namespace rz::media
