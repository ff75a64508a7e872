#pragma once

// The track's sound in the order a render takes it: decoded again from the file, forwards, or
// for a negative rate backwards. Neither direction holds the whole track in memory: forwards,
// each decoded packet is handed on as it comes; backwards, the track is first decoded into an
// unlinked spill file and then read from its end, a block at a time.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/common/spill_file.h"
#include "media/source/audio_decoder.h"
#include "media/source/pcm_store.h"

namespace rz::media {

class RenderSource {
public:
    struct OpenResult {
        std::unique_ptr<RenderSource> source;  // empty on failure
        std::string error;
        bool noSoundTrack = false;  // the error is that the file has no sound at all
    };
    // Any thread (then only the thread that reads it). A reversed source decodes the whole
    // track before it returns, giving up with an error when `cancelled` becomes true.
    static OpenResult open(const std::string& path, bool reversed,
                           const std::atomic<bool>& cancelled);

    int sampleRate() const { return sampleRate_; }
    // The track's length in frames as the container gives it (exact when reversed).
    int64_t expectedFrames() const { return expectedFrames_; }

    // Up to `frames` of the next interleaved stereo frames into `out`: how many, 0 at the end,
    // -1 on failure with `error()` saying why.
    int64_t read(float* out, int64_t frames);
    const std::string& error() const { return error_; }

private:
    struct Key {
        explicit Key() = default;
    };

public:
    explicit RenderSource(Key) {}

private:
    // Decodes until the store holds frames past `taken_` or the track ends; false on failure.
    bool decodeMore();
    // Why the decoded sound is not the whole track: damage inside it, or an end before the
    // stream's stated length. Empty when it is whole.
    std::string shortfall() const;
    bool spillWholeTrack(const std::atomic<bool>& cancelled);
    int64_t readForwards(float* out, int64_t frames);
    int64_t readBackwards(float* out, int64_t frames);

    int sampleRate_ = 0;
    int64_t expectedFrames_ = 0;
    // The sound's length as its own stream states it, to tell a whole file from one cut short;
    // -1 when it states none, or only an estimate from the bit rate.
    double promisedSeconds_ = -1;
    std::shared_ptr<PcmStore> store_;
    std::unique_ptr<AudioDecoder> decoder_;
    bool decoderEnded_ = false;
    int64_t taken_ = 0;                 // frames of the store handed on
    std::unique_ptr<SpillFile> spill_;  // the whole track, once it is to be read backwards
    int64_t spillLeft_ = 0;             // frames of the spill file not yet read, from its start
    std::string error_;
};

}  // namespace rz::media
