#pragma once

// Decodes one sound stream of an opened input into a PcmStore, a packet at a time: interleaved
// float stereo at the store's sample rate (mono duplicated to both channels, more channels mixed
// down). Damaged packets are skipped; the frames that decode are appended in order, so that
// positions in the store count exactly the frames the codec produced. Samples that are not
// finite are stored as silence (see finite_samples.h).

#include <memory>
#include <string>
#include <vector>

#include "media/common/ffmpeg_handles.h"
#include "media/source/media_input.h"
#include "media/source/pcm_store.h"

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
        kStoreFull,  // the store took no more (its spill file cannot be written)
    };

    // Any thread (then only the thread that steps it). Takes the input over; other streams are
    // no longer demuxed.
    static CreateResult create(std::unique_ptr<MediaInput> input, int streamIndex,
                               std::shared_ptr<PcmStore> store);

    ~AudioDecoder();
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    // The decoding thread. Reads one packet and appends what it decodes to.
    Step step();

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
                 std::shared_ptr<PcmStore> store);

private:
    Step receiveFrames();
    Step drain();
    bool convertAndAppend(const AVFrame* frame);
    bool appendConverted(int frames);  // `frames` of converted_, made finite, to the store
    bool configureResampler(const AVFrame* frame);

    std::unique_ptr<MediaInput> input_;
    const int streamIndex_;
    std::shared_ptr<PcmStore> store_;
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
};

}  // namespace rz::media
