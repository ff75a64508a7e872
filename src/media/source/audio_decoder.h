#pragma once

// Decodes one sound stream of an opened input into a FrameSink (the PcmStore, or the peaks), a
// packet at a time: interleaved float stereo at the store's sample rate (mono duplicated to both
// channels, more channels mixed down). Damaged packets are skipped. Samples that are not finite are
// stored as silence, and samples far beyond full scale are clamped (see finite_samples.h).
//
// Positions in the store count exactly the frames the codec produces from the start of the
// track. Where the container's timestamps count samples exactly and no resampling is needed,
// each decoded frame is placed by its timestamp, so a run of decoding may start anywhere: it
// seeks to a little before its first frame (the codec needs the packets before it to decode it
// right) and keeps only what lies from there on. Elsewhere a run starts from the beginning and
// counts its way to where it was sent.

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
    // straight to their place (an mp3's frames by their headers alone, which the first seek
    // does too; AAC's by reading every packet). True when that was needed; the next step then
    // needs a seek().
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
    int64_t positionOf(const AVFrame* frame);
    // `frames` of converted_ from `offset` on, made finite, into the store at `position`.
    bool writeConverted(int64_t position, int64_t offset, int64_t frames);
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
    // Whether frames are placed by their timestamps; known from the first frame on, which is
    // where the track starts (`originFrames_` in samples of the stream's time base).
    bool placedByTime_ = false;
    bool originKnown_ = false;
    int64_t originFrames_ = 0;
    int64_t runStart_ = 0;      // frames before it are only decoded to prime the codec
    int64_t nextPosition_ = 0;  // where the next frame goes if it has no timestamp
    bool indexed_ = false;
};

}  // namespace rz::media
