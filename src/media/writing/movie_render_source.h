#pragma once

// The track's sound in the order a render takes it: decoded again from the file, forwards, or
// for a negative rate backwards. Neither direction holds the whole track in memory: forwards,
// each decoded packet is handed on as it comes; backwards, the passage is taken in windows from
// its end, each decoded forwards into an unlinked spill file of bounded size and read from its
// end, a block at a time, before the window before it is decoded into the same file.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/source/audio_decoder.h"
#include "media/source/pcm_store.h"

namespace rz::media {

class SpillWindow;

class RenderSource {
public:
    // The most a reversed source spills to disk at once.
    static constexpr int64_t kSpillBytes = int64_t{256} << 20;

    struct OpenResult {
        std::unique_ptr<RenderSource> source;  // empty on failure
        std::string error;
        bool noSoundTrack = false;  // the error is that the file has no sound at all
    };
    // Any thread (then only the thread that reads it). A reversed source decodes the last
    // window of the passage before it returns, and each window before it as the reading gets
    // there, in a spill file of at most `spillBytes`; it gives up with an error when
    // `cancelled` becomes true, which must outlive it.
    // Only frames [passageStart, passageEnd) are handed on (an end of -1: the track's end).
    static OpenResult open(const std::string& path, bool reversed,
                           const std::atomic<bool>& cancelled, int64_t passageStart = 0,
                           int64_t passageEnd = -1, int64_t spillBytes = kSpillBytes);

    int sampleRate() const { return sampleRate_; }
    // The length in frames as the container gives it (exact when reversed), of the passage.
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
    explicit RenderSource(Key);
    ~RenderSource();

private:
    // Decodes until the store holds frames past `taken_` or the track ends; false on failure.
    bool decodeMore();
    // Why the decoded sound is not the whole track: damage inside it, or an end before the
    // stream's stated length (the track decoded to `decodedFrames`). Empty when it is whole.
    std::string shortfall(int64_t decodedFrames) const;
    // Decodes the passage's last window into the spill file: where the track ends is known
    // from then on.
    bool decodeLastWindow(int64_t estimatedEnd);
    // Decodes frames [start, limit) (or to the track's end) into the spill file; false on
    // failure or when cancelled.
    bool decodeWindow(int64_t start, int64_t limit);
    // A new decoder of the file into the spill file, as open() made the first.
    bool openDecoderAgain();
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
    int64_t taken_ = 0;  // frames of the store handed on, or passed over
    int64_t end_ = -1;   // the passage's end; -1 the track's
    // Reversed only: the window of the passage in the spill file, and the frame before which
    // everything has been handed on.
    std::shared_ptr<SpillWindow> window_;
    int64_t passageStart_ = 0;
    int64_t cursor_ = 0;
    const std::atomic<bool>* cancelled_ = nullptr;
    std::string path_;
    int streamIndex_ = -1;
    bool freshDecoder_ = true;  // nothing decoded with it yet
    std::string error_;
};

}  // namespace rz::media
