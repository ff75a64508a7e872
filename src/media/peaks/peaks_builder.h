#pragma once

// Builds a track's Peaks by decoding passes of its own over the file, at low priority, so that
// the whole waveform fills in however little of the track the playing store holds. A long
// track is cut into stretches on whole batches of buckets: its first minute into as many as
// there are passes, so that the opening is there at once, then the rest into as many again.
// Each pass is a thread of its own ("rz-peaks") with its own input and decoder, which takes the
// next stretch not taken and seeks to its start (the decoder primes itself on the packets
// before it), so the outline is whole in a fraction of one pass's time. Each decoded block is
// reduced to buckets at once: nothing more of the sound is kept than a batch of buckets' frames
// per pass. The decoder is the player's own, at the store's sample rate, so that every bucket
// lies where its sound is heard. Beside them it keeps the close-up, which decodes the sound of
// the closest zoom wherever the view is.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace rz::media {

class CloseUp;
class DecodedFrames;
class MediaInput;
class Peaks;

class PeaksBuilder {
public:
    // As many passes as the track's length and the cores the builder may run on make worth it.
    static constexpr int kPassesByLength = 0;

    // Any thread but the audio thread: starts the threads, which open `path` again. `frames`
    // are the playing store's: its sample rate and length, and its sound for the closest zoom.
    // `passes`, when given, is how many passes share a track whose decoder can start anywhere,
    // whatever its length.
    PeaksBuilder(std::string path, std::shared_ptr<const DecodedFrames> frames,
                 int passes = kPassesByLength);
    // Stops the decoding under way (within one FFmpeg call) and joins the threads.
    ~PeaksBuilder();
    PeaksBuilder(const PeaksBuilder&) = delete;
    PeaksBuilder& operator=(const PeaksBuilder&) = delete;

    // Any thread. Shared with the views that draw it; outlives the builder as long as they do.
    std::shared_ptr<const Peaks> peaks() const { return peaks_; }
    // Any thread. Every pass is done, one reached the end of the file, and every bucket is
    // built.
    bool isComplete() const;

private:
    enum class Outcome {
        kWhole,   // the stretch is built (or had nothing to do)
        kEnd,     // the file ended in it; `reached` is where
        kFailed,  // the file cannot be read, or the builder stops
    };
    struct Pass;

    void run(size_t pass);
    std::unique_ptr<Pass> open(size_t pass);
    Outcome decode(Pass& pass, size_t stretch, int64_t* reached);
    // False when the builder stops or a stretch failed: no pass takes another.
    bool stretchDone(Outcome outcome, int64_t reached);

    const std::string path_;
    const std::shared_ptr<Peaks> peaks_;
    std::vector<int64_t> starts_;  // each stretch's first frame; the last runs to the end
    std::mutex mutex_;
    bool stop_ = false;                // under mutex_
    std::vector<MediaInput*> inputs_;  // under mutex_: each pass's input being read, to stop it
    size_t taken_ = 0;                 // under mutex_: the stretches taken by a pass
    size_t stretchesLeft_ = 0;         // under mutex_
    bool failed_ = false;              // under mutex_
    int64_t end_ = -1;                 // under mutex_: the end of the file, once a pass found it
    std::vector<std::thread> threads_;
    std::shared_ptr<CloseUp> closeUp_;  // the peaks hold it weakly: it stops with the builder
};

}  // namespace rz::media
