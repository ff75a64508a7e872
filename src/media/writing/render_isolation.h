#pragma once

// The part heard, in an export: the voice's own isolation, on from the first frame, with its
// delay taken out so that the written sound starts where the track does and ends with its last
// frame.
//
// Threads: the thread that renders, alone.

#include <cstdint>
#include <vector>

#include "media/common/isolation_settings.h"
#include "media/sound/isolation.h"

namespace rz::media {

class RenderIsolation {
public:
    RenderIsolation(int sampleRate, const IsolationSettings& settings);

    // In place. Returns how many frames at the start of `interleaved` are sound to write: fewer
    // than given while the delay fills, whose frames are dropped.
    int64_t process(float* interleaved, int64_t frames);
    // After the source's end: the frames still held, into `out`, at most `frames` of them; 0 once
    // all are out.
    int64_t drain(float* out, int64_t frames);

private:
    const bool active_;
    Isolation isolation_;
    bool started_ = false;
    int64_t toDrop_ = 0;
    int64_t toDrain_ = 0;
};

}  // namespace rz::media
