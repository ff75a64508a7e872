#pragma once

// Where a decoder puts the frames it makes: interleaved float stereo at the sink's sample rate,
// each run placed at its frame position counted from the start of the track.

#include <cstdint>

namespace rz::media {

class FrameSink {
public:
    static constexpr int kChannels = 2;

    virtual ~FrameSink() = default;
    // Any thread; wait-free. The rate the decoder converts to.
    virtual int sampleRate() const = 0;
    // The decoding thread. False when the sink takes no more here (see the implementation).
    virtual bool write(int64_t position, const float* interleaved, int64_t frames) = 0;
};

}  // namespace rz::media
