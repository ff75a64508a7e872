#pragma once

// Decodes one sound stream of an opened input into a FrameSink (the PcmStore, or the peaks), a
// packet at a time: interleaved float stereo at the store's sample rate (mono duplicated to both
// channels, more channels mixed down). Damaged packets are skipped. Samples that are not finite are
// stored as silence, and samples far beyond full scale are clamped (see finite_samples.h).
//
// Positions in the store count exactly the frames the codec produces from the start of the
// track. Within a run of decoding each frame goes where the one before it ended. Where the
// container's timestamps count samples and no resampling is needed, a run may start anywhere:
// it seeks to a little before its first frame (the codec needs the packets before it to decode
// it right), takes its place from the first two frames whose timestamps agree with each other,
// and keeps only what lies from there on. A single frame's timestamp is not trusted alone: Ogg
// stamps the first Vorbis packet of a page that changes the block size a few hundred samples
// off. Elsewhere, and in a file whose timestamps turn out to disagree with the count (a chained
// Ogg stream, lost packets), a run starts from the beginning and counts its way to where it was
// sent.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/common/ffmpeg_handles.h"
#include "media/source/frame_sink.h"
#include "media/source/media_input.h"

namespace rz::media {

class AudioDecoder {
public:
    struct CreateResult {
        std::unique_ptr<AudioDecoder> decoder;  // empty on failure
        std::string error;                      // why not, one sentence
    };
    enum class Step {
        kMore,       // call again
        kEnd,        // the whole stream is decoded and appended
        kStopped,    // the input was told to stop, or its deadline passed
        kFailed,     // the file cannot be read on
        kProtected,  // the packets are encrypted
        kStoreFull,  // the store took no more here: it wants other chunks more
    };

    // Any thread (then only the thread that steps it). Takes the input over; other streams are
    // no longer demuxed.
    static CreateResult create(std::unique_ptr<MediaInput> input, int streamIndex,
                               std::shared_ptr<FrameSink> sink);

    ~AudioDecoder();
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    // The decoding thread. Reads one packet and writes what it decodes to the store.
    Step step();
    // The decoding thread. Starts a new run at frame `position` of the track.
    void seek(int64_t position);
    // The decoding thread. Where a stream's timestamps come only from counting the packets
    // before them (raw mp3 and AAC streams), a seek reads every packet up to its target the
    // first time; this indexes them all once, ahead of any seek, so that later seeks go
    // straight to their place (an mp3's frames by their headers alone, which each seek reads
    // too as far as it goes; AAC's by reading every packet). True when that was needed; the
    // next step then needs a seek().
    bool indexWholeStream();
    // The decoding thread. Where the run's next frame goes; -1 when no run is under way.
    int64_t nextPosition() const { return std::max(runStart_, nextPosition_); }
    // The decoding thread. Whether the run put any frame in the store.
    bool wroteInRun() const { return nextPosition_ > runStart_; }

    // Any thread.
    MediaInput& input() { return *input_; }
    // The decoding thread. Damaged packets that sound decoded on both sides of: a gap inside
    // the track (junk before the first good packet, or a torn last one, loses nothing heard).
    int damagedPackets() const { return damagedPackets_; }

private:
    struct Key {
        explicit Key() = default;
    };

public:
    AudioDecoder(Key, std::unique_ptr<MediaInput> input, int streamIndex,
                 std::shared_ptr<FrameSink> sink);

private:
    Step receiveFrames();
    Step drain();
    bool convertAndWrite(const AVFrame* frame);
    // Where the frame's timestamp puts it, in frames from the stream's zero; -1 when it does not
    // count samples at the store's rate.
    int64_t stampOf(const AVFrame* frame);
    // Places the `frames` just converted, stamped `stamp`, in the run; false when the store
    // took no more.
    bool place(int64_t stamp, int64_t frames);
    // The run counted from the track's start reaches a frame whose stamp the one before it
    // confirms: the first such pair tells where the stream's zero is, a later one that puts it
    // elsewhere tells that the stamps do not count the frames.
    void checkStamps(int64_t stamp);
    // The held frame, whose stamp no neighbour confirmed, placed by that stamp alone.
    bool placeHeld();
    // `frames` of `samples` made finite and written at `position` (what lies before the run's
    // start only primed the codec); the run goes on after them.
    bool writeRun(int64_t position, float* samples, int64_t frames);
    bool configureResampler(const AVFrame* frame);

    std::unique_ptr<MediaInput> input_;
    const int streamIndex_;
    std::shared_ptr<FrameSink> store_;
    CodecContextPtr codec_;
    PacketPtr packet_;
    FramePtr frame_;
    SwrContextPtr resampler_;
    // What the resampler was set up for; a stream may change its layout or rate midway.
    AVChannelLayout resamplerLayout_{};
    int resamplerFormat_ = -1;
    int resamplerRate_ = 0;
    std::vector<float> converted_;
    int consecutiveReadErrors_ = 0;
    bool decodedAny_ = false;
    bool damagedSinceLastFrame_ = false;
    int damagedPackets_ = 0;
    // Whether a run may start where the timestamps put it; known from the first frame on, which
    // is where the track starts (`originFrames_`, in samples at the store's rate, is its stamp,
    // until the first two stamps that agree confirm where the stream's zero is).
    bool placedByTime_ = false;
    bool originKnown_ = false;
    bool originConfirmed_ = false;
    int64_t originFrames_ = 0;
    int64_t runStart_ = 0;      // frames before it are only decoded to prime the codec
    int64_t nextPosition_ = 0;  // where the run's next frame goes, once it is placed
    // The run counts from the track's first frame; else it waits for two stamps that agree.
    bool countedFromStart_ = true;
    bool runPlaced_ = true;
    // The stamp and length of the run's frame before, -1 when it had no stamp.
    int64_t previousStamp_ = -1;
    int64_t previousFrames_ = 0;
    // A run not yet placed holds its latest frame until the next one confirms its stamp.
    std::vector<float> held_;
    int64_t heldFrames_ = 0;
    bool indexed_ = false;
};

}  // namespace rz::media
