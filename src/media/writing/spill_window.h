#pragma once

// A window of a track's decoded sound in an unlinked spill file of fixed capacity: frames
// written at their track positions land at those positions modulo the capacity, so the file
// holds the last `capacity` frames of a run and never grows past it. A reversed render decodes
// the passage into it a window at a time, from the end back.

#include <cstdint>
#include <memory>

#include "media/common/spill_file.h"
#include "media/source/frame_sink.h"

namespace rz::media {

class SpillWindow final : public FrameSink {
public:
    // Any thread (then only the thread that uses it). Empty when no spill file can be made.
    static std::unique_ptr<SpillWindow> create(int sampleRate, int64_t capacityFrames);

    SpillWindow(std::unique_ptr<SpillFile> file, int sampleRate, int64_t capacityFrames);

    // A new run: frames from `start` up to `limit` are kept, those past it dropped.
    void restart(int64_t start, int64_t limit);
    // The frames held: [first(), end()).
    int64_t first() const;
    int64_t end() const { return end_; }
    int64_t capacity() const { return capacity_; }
    // Interleaved frames [position, position + frames), all within what is held, into `out`;
    // false when the file cannot be read.
    bool read(int64_t position, float* out, int64_t frames) const;

    int sampleRate() const override { return sampleRate_; }
    // False when the file cannot take the frames (a full disk).
    bool write(int64_t position, const float* interleaved, int64_t frames) override;

private:
    // Frames [position, position + frames) to or from the file, in up to two pieces where the
    // range wraps round its end.
    template <typename Io>
    bool eachPiece(int64_t position, int64_t frames, Io io) const;

    std::unique_ptr<SpillFile> file_;
    const int sampleRate_;
    const int64_t capacity_;
    int64_t start_ = 0;
    int64_t limit_ = 0;
    int64_t end_ = 0;  // one past the last frame written in this run
};

}  // namespace rz::media
