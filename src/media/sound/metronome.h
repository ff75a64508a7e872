#pragma once

// The metronome of a voice: a click where the heard position crosses a beat of the track's
// grid, higher and louder on a downbeat, added to what the voice hands the output at a level
// of its own. It follows the position heard, not a clock, so its clicks stay on the stretched
// music at any speed and backwards, and on the beats again after a loop's wrap.
//
// Threads: `setBeats` and `collect` belong to the GUI thread; `setOn` and `setLevel` to any one
// thread at a time (atomics read once per block); `mix` to the audio thread, wait-free. A new
// grid reaches the audio thread over a queue, and the one it replaces comes back the same way
// to be freed on the GUI thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "media/common/spsc_queue.h"

namespace rz::media {

class Metronome {
public:
    struct Beats {
        std::vector<double> frames;  // frames of the store, in order
        int beatsPerBar = 4;
        int firstDownbeat = 0;
    };
    // What the voice heard over one block.
    struct Span {
        double from = 0;  // the heard position at the block's first frame
        double to = 0;    // and after its last
        int direction = 1;
        double perFrame = 1;  // store frames a device frame, at the speed heard
        // The loop's range, across whose seam the position jumps from one end to the other.
        bool looping = false;
        double lo = 0;
        double hi = 0;
    };

    Metronome() = default;
    ~Metronome();
    Metronome(const Metronome&) = delete;
    Metronome& operator=(const Metronome&) = delete;

    // GUI thread. The grid to click on, none for none; false when the audio thread has not
    // taken the grids sent before (then try again later).
    bool setBeats(std::unique_ptr<Beats> beats);
    // GUI thread. Frees the grids the audio thread has let go of.
    void collect();

    void setOn(bool on) { on_.store(on, std::memory_order_relaxed); }
    void setLevel(float level) { level_.store(level, std::memory_order_relaxed); }

    // Audio thread; wait-free. Adds the clicks due in the block to `out` (interleaved stereo).
    void mix(float* out, int frames, const Span& span, double deviceRate);

private:
    // Starts the clicks of the beats in [a, b) going forwards or (b, a] backwards, `at` device
    // frames into the block for the position `a`.
    void clickBetween(double a, double b, int direction, double startFrame, double perFrame);
    void startClick(double frame, std::size_t beat);
    void takeNewBeats();

    static constexpr std::size_t kQueued = 8;
    SpscQueue<Beats*, kQueued> incoming_;
    SpscQueue<Beats*, kQueued> retired_;
    Beats* beats_ = nullptr;  // the audio thread's
    std::atomic<bool> on_{false};
    std::atomic<float> level_{0.5F};
    static_assert(std::atomic<float>::is_always_lock_free);
    // The click sounding: device frames into it, and whether it is a downbeat's.
    int64_t clickFrame_ = 0;
    bool clickAccent_ = false;
    bool sounding_ = false;
    // The block's new click, the last beat crossed in it: where in the block it starts.
    int64_t newAt_ = 0;
    bool newAccent_ = false;
    bool newClick_ = false;
};

}  // namespace rz::media
