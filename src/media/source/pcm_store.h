#pragma once

// The decoded sound of one track: stereo float frames at the file's own sample rate, in
// fixed-size chunks, filled by one decoding thread while the audio thread reads it. Positions are
// frame-exact counts from the first frame of the track, never a container's idea of time.
//
// The store is sparse: only the chunks near the playhead are held, filled wherever the decoder
// was sent (a seek decodes at its target at once, without the frames before it). It asks for
// the chunks of a bounded lead ahead of the playhead in its direction, a shorter stretch behind,
// and the passage that is kept while it loops; past its memory budget it drops the chunks least
// wanted, which are decoded again if the playhead comes back. So an hour-long track costs a
// bounded amount of RAM and nothing on disk. The audio thread never waits: a chunk that is not
// there reads as missing (the caller waits at that place, silent).

#include <chrono>
#include <cstdint>
#include <memory>

#include "media/source/frame_sink.h"

namespace rz::media {

class PcmStore final : public FrameSink {
public:
    // Frames in a chunk: the unit that is decoded, kept and dropped.
    static constexpr int64_t kChunkFrames = int64_t{1} << 15;

    struct Options {
        int sampleRate = 44100;
        int64_t expectedFrames = 0;              // the container's estimate; 0 if unknown
        int64_t residentBudgetBytes = 48 << 20;  // RAM held by chunks at most
    };

    // Any thread but the audio thread.
    explicit PcmStore(const Options& options);
    ~PcmStore();
    PcmStore(const PcmStore&) = delete;
    PcmStore& operator=(const PcmStore&) = delete;

    // The decoding thread only. Writes interleaved stereo frames at `position`. A chunk is read
    // from its start up to the end of what was written into it without a break, so a run of
    // writes should begin at a chunk's first frame; frames skipped over (a gap the codec left)
    // read as silence. False when no room can be made without dropping a chunk wanted more than
    // this one: the decoder should go where nextWanted() says.
    bool write(int64_t position, const float* interleaved, int64_t frames) override;
    // The decoding thread only. write() just after the frames written last.
    bool append(const float* interleaved, int64_t frames);
    // The decoding thread only. The track ends at `endFrames` (it reached the end of the file,
    // `complete`), or decoding stops for good there (damage, a stop: not complete).
    void finish(int64_t endFrames, bool complete);
    // The decoding thread only. finish() at the end of the frames written last.
    void finish(bool complete);
    // The decoding thread only. The first frame of the most wanted chunk that is not decoded
    // yet, or -1 when everything wanted is there.
    int64_t nextWanted() const;
    // The decoding thread only. Waits up to `timeout`, or until wake() is called.
    void waitForWork(std::chrono::milliseconds timeout);

    // Any thread; wait-free.
    int sampleRate() const override;
    int64_t framesAvailable() const;  // one past the last frame decoded so far (acquire)
    bool isFinished() const;          // the length is known, or decoding stopped for good
    bool isComplete() const;          // finished at the real end of the file
    // The track's length as best known: exact once finished, else the larger of the container's
    // estimate and the frames decoded so far.
    int64_t lengthFrames() const;

    // Audio thread; wait-free, no allocation, no I/O. Copies interleaved frames
    // [position, position + frames) to `out` and returns how many were copied, from the start
    // of the range: fewer when the range reaches frames that are not decoded or not held.
    int64_t read(int64_t position, float* out, int64_t frames) const;

    // Any thread; wait-free. Where the playhead stands and which way it moves (+1, -1, or 0),
    // so that the store asks for the chunks around it. The reader that plays calls it every
    // block.
    void setPlayhead(int64_t position, int direction);
    // Any thread; wait-free. The passage [start, end) to keep while it loops, as far as the
    // budget allows; an empty one keeps none.
    void setKept(int64_t start, int64_t end);
    // Not the audio thread. The decoder looks at the playhead at once (after a seek, a start,
    // a loop set), instead of at its next look.
    void wake();

    // Any thread. RAM held by decoded sound; at most the budget (or a few chunks, if more).
    int64_t residentBytes() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace rz::media
