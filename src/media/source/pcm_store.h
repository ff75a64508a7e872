#pragma once

// The decoded sound of one track: stereo float frames at the file's own sample rate, in
// fixed-size chunks, filled by the decoder thread while the audio thread reads it. Positions are
// frame-exact counts from the first decoded frame, never a container's idea of time.
//
// Memory: chunks near the playhead are resident; past the budget the store spills older chunks
// to an unlinked temporary file and a prefetch thread brings back those the playhead is heading
// for, so that an hour-long track costs a bounded amount of RAM. The audio thread never waits
// for that: a chunk that is not resident reads as missing (the caller plays silence).

#include <cstdint>
#include <memory>

namespace rz::media {

class PcmStore {
public:
    static constexpr int kChannels = 2;

    struct Options {
        int sampleRate = 44100;
        int64_t expectedFrames = 0;              // the container's estimate; 0 if unknown
        int64_t residentBudgetBytes = 48 << 20;  // RAM held by chunks before spilling
    };

    // Any thread but the audio thread: the destructor joins the prefetch thread and frees the
    // chunks.
    explicit PcmStore(const Options& options);
    ~PcmStore();
    PcmStore(const PcmStore&) = delete;
    PcmStore& operator=(const PcmStore&) = delete;

    // Decoder thread only. Appends interleaved stereo frames. False when the spill file cannot
    // be written (disk full): the store keeps what it has and the decoder should finish.
    bool append(const float* interleaved, int64_t frames);
    // Decoder thread only. No more frames will come; `complete` is false when decoding ended
    // early (damaged data, a write failure).
    void finish(bool complete);

    // Any thread; wait-free.
    int sampleRate() const;
    int64_t framesAvailable() const;  // frames appended so far (acquire)
    bool isFinished() const;
    bool isComplete() const;  // finished, and every frame of the file was decoded
    // The track's length as best known: exact once finished, else the larger of the container's
    // estimate and the frames decoded so far.
    int64_t lengthFrames() const;

    // Audio thread; wait-free, no allocation, no I/O. Copies interleaved frames
    // [position, position + frames) to `out` and returns how many were copied, from the start
    // of the range: fewer when the range runs past what is decoded or reaches a chunk that is
    // not resident.
    int64_t read(int64_t position, float* out, int64_t frames) const;

    // Any thread but the audio thread; may read the spill file. As read(), but a chunk that is
    // not resident is read from the spill file, so that whatever was decoded can be copied
    // (by those that look at the whole track, not by the playing voice).
    int64_t readDecoded(int64_t position, float* out, int64_t frames) const;

    // Any thread; wait-free. Where the playhead stands and which way it moves (+1, -1, or 0),
    // so that the prefetch thread keeps the chunks ahead of it resident (several seconds of
    // playing at 2.5x ahead, a shorter stretch behind). The reader that plays calls it every
    // block; once the store spills, reads far from the playhead may come back short.
    void setPlayhead(int64_t position, int direction);

    // Any thread. RAM held by decoded sound; at most the budget (or three chunks, if more).
    int64_t residentBytes() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace rz::media
